#!/usr/bin/env bash
# The manuals as the build wrote them, the Linux page and the Windows one:
# each renders without a warning, passes mandoc's lint and is headed by the
# program's name; every link of their web pages, qv.html among them, leads
# to a section; and each speaks of its own platform alone.
# Arguments: the Linux page (qv.1), the Windows page, and qv.html made of it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
linux=$1 windows=$2 html=$3
need groff mandoc
make_scratch
[ -f "$html" ] || fail "no $html: the build makes it where it finds mandoc"

for manual in "$linux" "$windows"; do
    name=$(basename "$manual")
    groff -ww -mandoc -Tutf8 "$manual" >/dev/null 2>"$scratch/groff" || fail "$name: groff failed"
    [ ! -s "$scratch/groff" ] || fail "$name: groff warns: $(cat "$scratch/groff")"

    # Every message fails the test, but for mandoc's hints about the
    # machine's manual index, which say nothing of this page.
    status=0
    mandoc -Tlint "$manual" >"$scratch/lint" 2>&1 || status=$?
    grep -v '^mandoc: outdated mandoc.db lacks .* entry, run makewhatis' "$scratch/lint" \
        >"$scratch/messages" || true
    [ ! -s "$scratch/messages" ] || fail "$name: mandoc -Tlint: $(cat "$scratch/messages")"
    [ "$status" -eq 0 ] || fail "$name: mandoc -Tlint: status $status"

    # man (groff) names qv at the head and the foot of each page, never BSD.
    groff -mandoc -Tutf8 "$manual" 2>/dev/null | grep -v '^[[:space:]]*$' >"$scratch/page"
    head=$(head -n 1 "$scratch/page") foot=$(tail -n 1 "$scratch/page")
    [[ $head =~ ^QV\(1\)\ +qv\ [^\ ].*\ QV\(1\)$ ]] || fail "$name: the page's head: '$head'"
    [[ $foot =~ ^qv\ .*\ qv$ ]] || fail "$name: the page's foot: '$foot'"
    ! grep -q BSD <<<"$head$foot" || fail "$name: the page names BSD: '$head' / '$foot'"
done

# Each link of a web page (.Sx) names an anchor that the page has.
mandoc -Thtml "$linux" >"$scratch/linux.html"
cp "$html" "$scratch/windows.html"
for page in linux windows; do
    grep -o 'href="#[^"]*"' "$scratch/$page.html" | sed 's/^href="#//; s/"$//' | sort -u >"$scratch/links"
    grep -o ' id="[^"]*"' "$scratch/$page.html" | sed 's/^ id="//; s/"$//' | sort -u >"$scratch/anchors"
    [ -s "$scratch/links" ] || fail "the $page web page has no links"
    broken=$(comm -23 "$scratch/links" "$scratch/anchors")
    [ -z "$broken" ] || fail "links to no anchor in the $page web page: $broken"
    # The text a reader sees, on one line.
    sed 's/<[^>]*>//g; s/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' "$scratch/$page.html" |
        tr -s '[:space:]' ' ' >"$scratch/$page.txt"
done

# What each page says, and what it never says: the Linux page nothing of
# Windows, the Windows page nothing of the Linux shell, its examples quoted
# as cmd passes them on (cmd keeps single quotes). Each text is an extended
# regular expression, matched as whole words.
single_quoted_pattern="'[^' ]*[*?][^' ]*'"
while read -r page want text; do
    found=$(grep -owE -- "$text" "$scratch/$page.txt" | head -n 1) || true
    case $want in
        says) [ -n "$found" ] || fail "the $page page does not say: $text" ;;
        never) [ -z "$found" ] || fail "the $page page says '$found' ($text)" ;;
    esac
done <<EOF
linux   says  There is one drive
linux   says  $single_quoted_pattern
linux   says  TERM
linux   says  Ctrl-Z
linux   says  128 plus the signal's number
linux   says  export QV_OPTIONS
linux   never [Oo]n Windows|WINDOWS
linux   never qv\.exe|cmd|chcp|Ctrl-Break|%ERRORLEVEL%
linux   never A: to Z:|GetOEMCP|GetCommandLineW
windows says  Every drive A: to Z: that Windows reports
windows says  qv \*\.txt
windows says  "C:\\\\Program Files\\\\?"
windows says  %ERRORLEVEL%
windows says  -1073741510
windows says  GetOEMCP
windows says  GetCommandLineW
windows says  \.gitignore or \.vscode, is listed like any other
windows says  set QV_OPTIONS=--long-names
windows never $single_quoted_pattern
windows never one drive|drive other than C:
windows never TERM|dumb|Ctrl-Z|fg|df\(1\)|128 plus
windows never LC_ALL|LC_CTYPE|LANG|NAMES ON LINUX|DOS VOLUMES ON LINUX
windows never \\$ qv|export
EOF
echo "both manuals lint clean, are headed by qv, lead somewhere, and speak of their own platform"
