#!/usr/bin/env bash
# The manual renders without a warning and passes mandoc's lint.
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
echo "the manual lints clean"
