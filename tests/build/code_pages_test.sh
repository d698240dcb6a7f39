#!/usr/bin/env bash
# src/text/code_pages.cc is what scripts/code-pages writes, from glibc's
# charmaps and Python's codecs: run into a scratch file, the script writes
# the file as it is checked in, byte for byte.
# Arguments: the source folder.
set -euo pipefail
source "$(dirname "$0")/../install/lib.sh"
source_dir=$1
need python3
[ -d /usr/share/i18n/charmaps ] ||
    fail "glibc's charmaps are missing (Debian: locales; scripts/setup --test installs it)"
make_scratch
written=$scratch/code_pages.cc
"$source_dir/scripts/code-pages" "$written" 2>"$scratch/err" ||
    fail "scripts/code-pages failed: $(cat "$scratch/err")"
checked_in=$source_dir/src/text/code_pages.cc
cmp -s "$written" "$checked_in" ||
    fail "scripts/code-pages writes another src/text/code_pages.cc than the one checked in:
$(diff -u "$checked_in" "$written" | head -n 40)"
echo "scripts/code-pages writes src/text/code_pages.cc as it is ($(wc -l <"$written") lines)"
