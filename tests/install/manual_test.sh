#!/usr/bin/env bash
# The manual renders without a warning, passes mandoc's lint, is headed by
# the program's name, and every link of its web page leads to a section.
# Argument: the manual.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
manual=$1
need groff mandoc
make_scratch

groff -ww -mandoc -Tutf8 "$manual" >/dev/null 2>"$scratch/groff" || fail "groff failed"
[ ! -s "$scratch/groff" ] || fail "groff warns: $(cat "$scratch/groff")"

# Every message fails the test, but for mandoc's hints about the machine's
# manual index, which say nothing of this page.
status=0
mandoc -Tlint "$manual" >"$scratch/lint" 2>&1 || status=$?
grep -v '^mandoc: outdated mandoc.db lacks .* entry, run makewhatis' "$scratch/lint" \
    >"$scratch/messages" || true
[ ! -s "$scratch/messages" ] || fail "mandoc -Tlint: $(cat "$scratch/messages")"
[ "$status" -eq 0 ] || fail "mandoc -Tlint: status $status"

# man (groff) names qv at the head and the foot of each page, never BSD.
groff -mandoc -Tutf8 "$manual" 2>/dev/null | grep -v '^[[:space:]]*$' >"$scratch/page"
head=$(head -n 1 "$scratch/page") foot=$(tail -n 1 "$scratch/page")
[[ $head =~ ^QV\(1\)\ +qv\ [^\ ].*\ QV\(1\)$ ]] || fail "the page's head: '$head'"
[[ $foot =~ ^qv\ .*\ qv$ ]] || fail "the page's foot: '$foot'"
! grep -q BSD <<<"$head$foot" || fail "the page names BSD: '$head' / '$foot'"

# Each link of the web page (.Sx) names an anchor that the page has.
mandoc -Thtml "$manual" >"$scratch/page.html"
grep -o 'href="#[^"]*"' "$scratch/page.html" | sed 's/^href="#//; s/"$//' | sort -u >"$scratch/links"
grep -o ' id="[^"]*"' "$scratch/page.html" | sed 's/^ id="//; s/"$//' | sort -u >"$scratch/anchors"
[ -s "$scratch/links" ] || fail "the web page has no links"
broken=$(comm -23 "$scratch/links" "$scratch/anchors")
[ -z "$broken" ] || fail "links to no anchor in the web page: $broken"
echo "the manual lints clean, is headed by qv, and its links lead somewhere"
