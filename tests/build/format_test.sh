#!/usr/bin/env bash
# Every C and C++ source of the tree (.cc, .h, .c: those git tracks, in a
# checkout) follows .clang-format: clang-format --dry-run --Werror passes
# them. The tree is formatted with clang-format 14 (Debian 12's); another
# version may lay a few lines out otherwise, and the failure names the one
# that ran. Skipped (77) where clang-format is missing.
# Arguments: the source folder.
set -euo pipefail
source "$(dirname "$0")/../install/lib.sh"
source_dir=$1
if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing (Debian: clang-format; scripts/setup --test installs it)"
    exit 77
fi
version=$(clang-format --version)
cd "$source_dir"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cc' '*.h' '*.c')
else
    mapfile -t files < <(find src tests bench -type f \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) | sort)
fi
[ ${#files[@]} -gt 0 ] || fail "no sources found in $source_dir"
status=0
out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) || status=$?
[ $status -eq 0 ] ||
    fail "$version: these lines do not follow .clang-format (clang-format -i fixes them):
$(grep -E '^[^ ].*: error:' <<<"$out" | head -n 40)"
echo "$version: the ${#files[@]} sources follow .clang-format"
