#!/usr/bin/env bash
# scripts/check-includes passes the sources as they are, and fails each
# include planted in a copy of them that points up the layers, across one,
# or to a room below that the file's room does not use (cmake/layers.cmake),
# naming the file, the line and the rooms; an include of a room used,
# directly or through another, passes. A table whose rooms do not point down
# is refused.
# Arguments: the check, the source folder.
set -euo pipefail
source "$(dirname "$0")/../install/lib.sh"
check=$1 sources=$2
make_scratch

# A fresh copy of the sources.
copy() {
    rm -rf "$scratch/src"
    cp -R "$sources" "$scratch/src"
}

# A fresh copy, with $2 as the first line of $1.
plant() {
    copy
    { printf '%s\n' "$2"; cat "$sources/$1"; } >"$scratch/src/$1"
}

status=0
"$check" "$scratch/missing" >/dev/null 2>&1 || status=$?
[ $status -eq 2 ] || fail "a missing folder: status $status, not 2"

copy
status=0
out=$("$check" "$scratch/src") || status=$?
[ $status -eq 0 ] && [ -z "$out" ] || fail "the sources as they are: status $status: $out"

# File, the include planted, what the check says ("" when it passes).
cases=(
    'core/records.cc|#include "exit/exit.h"|core/records.cc:1: core includes exit/exit.h, of exit, a room above it'
    'text/utf8.cc|#include "platform/os2types.h"|text/utf8.cc:1: text includes platform/os2types.h, of os2types, a room beside it'
    'platform/os2types.h|#include "text/utf8.h"|platform/os2types.h:1: os2types includes text/utf8.h, of text, a room beside it'
    'platform/filesys.cc|#include "platform/posix/terminal.h"|platform/filesys.cc:1: services includes platform/posix/terminal.h, of posix, a room above it'
    'platform/memory_screen.cc|#include "core/records.h"|platform/memory_screen.cc:1: services includes core/records.h, of core, a room below it that it does not use'
    'platform/posix/process.cc|#include "platform/win32/windows_api.h"|platform/posix/process.cc:1: posix includes platform/win32/windows_api.h, of win32, a room beside it'
    'exit/exit.cc|#include "catalog/catalog.h"|exit/exit.cc:1: exit includes catalog/catalog.h, of catalog, a room above it'
    'catalog/scan.cc|#include "display/display.h"|catalog/scan.cc:1: catalog includes display/display.h, of display, a room beside it'
    'catalog/order.cc|#include "exit/exit.h"|catalog/order.cc:1: catalog includes exit/exit.h, of exit, a room below it that it does not use'
    'catalog/order.cc|#include "text/utf8.h"|'
    'display/summary.cc|#include "platform/os2types.h"|'
    'exit/exit.cc|#include "platform/win32/windows_api.h"|'
    'exit/exit.cc|#include "core/records.h"|exit/exit.cc:1: exit includes core/records.h, of core, a room below it that it does not use'
    'display/listing.cc|  #  include "cli/run.h"|display/listing.cc:1: display includes cli/run.h, of cli, a room above it'
    'cli/run.cc|#include "platform/posix/terminal.h"|'
    'cli/run.cc|#include "run.h"|cli/run.cc:1: cli includes run.h, which is in no room'
    'main.cc|#include "catalog/catalog.h"|'
)
for row in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$row"
    plant "$file" "$line"
    status=0
    out=$("$check" "$scratch/src") || status=$?
    if [ -z "$expected" ]; then
        [ $status -eq 0 ] && [ -z "$out" ] || fail "$line in $file: status $status: $out"
    else
        [ $status -eq 1 ] || fail "$line in $file: status $status, not 1: $out"
        [ "$out" = "$expected" ] || fail "$line in $file: '$out', not '$expected'"
    fi
done

# A file in a folder that is in no room.
copy
mkdir "$scratch/src/extra"
printf '#include "text/utf8.h"\n' >"$scratch/src/extra/more.cc"
status=0
out=$("$check" "$scratch/src") || status=$?
[ $status -eq 1 ] && [ "$out" = "extra/more.cc: in no room (add its folder to cmake/layers.cmake)" ] ||
    fail "a file in no room: status $status: $out"
# A line of the include far down a file, after lines that hold what a
# CMake list would split or join on (';', a '\\' at the end, brackets):
# its number.
copy
cat "$sources/core/records.cc" - >"$scratch/src/core/records.cc" <<'EOF'
int a[2]; const char* b = "[";
#define QV_CONTINUED \
    1
#include "cli/run.h"
EOF
line=$(wc -l <"$scratch/src/core/records.cc")
status=0
out=$("$check" "$scratch/src") || status=$?
[ $status -eq 1 ] && [ "$out" = "core/records.cc:$line: core includes cli/run.h, of cli, a room above it" ] ||
    fail "an include on the last line ($line): status $status: $out"

# A table of layers with a room that uses one above it, or one not in it.
tables=(
    's/^  "2 core      core\/ .*"$/  "2 core core\/ text cli"/|core uses cli, no room below it'
    's/^  "6 display   display\/ .*"$/  "6 display display\/ core screen"/|display uses screen, no room below it'
)
for row in "${tables[@]}"; do
    IFS='|' read -r edit expected <<<"$row"
    rm -rf "$scratch/tool"
    mkdir -p "$scratch/tool/scripts" "$scratch/tool/cmake"
    cp "$check" "$scratch/tool/scripts/"
    cp "$(dirname "$check")/../cmake/check_includes.cmake" "$(dirname "$check")/../cmake/layers.cmake" \
        "$scratch/tool/cmake/"
    sed -i "$edit" "$scratch/tool/cmake/layers.cmake"
    ! cmp -s "$scratch/tool/cmake/layers.cmake" "$(dirname "$check")/../cmake/layers.cmake" ||
        fail "the edit $edit changed nothing in cmake/layers.cmake"
    status=0
    out=$("$scratch/tool/scripts/check-includes" "$sources" 2>&1) || status=$?
    [ $status -ne 0 ] && [[ $out == *"$expected"* ]] || fail "a table where $expected: status $status: $out"
done
echo "the include check passes the sources and judges ${#cases[@]} planted includes as it should"
