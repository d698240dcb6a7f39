#!/usr/bin/env bash
# The build keeps the layers: in a copy of the tree, an include planted in
# core/ of a room above it (cli/) fails `cmake --build` of core's library,
# naming the include, before core's sources compile; and each room's
# library shows the rooms above it its own headers only, so that the
# compiler too finds no header of a room above or beside.
# Arguments: the source folder, the cmake command, the C++ compiler.
set -euo pipefail
source "$(dirname "$0")/../install/lib.sh"
source_dir=$1 cmake=$2 compiler=$3
need make
make_scratch

# What configuring the program reads; the tests are left out.
tree=$scratch/qv build=$scratch/build
mkdir "$tree"
cp -R "$source_dir"/{CMakeLists.txt,CHANGELOG.md,LICENSE,README.md,cmake,doc,src} "$tree/"
"$cmake" -S "$tree" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" \
    -DBUILD_TESTING=OFF >"$scratch/configure.log" 2>&1 ||
    fail "the copy does not configure: $(cat "$scratch/configure.log")"

# As it is, core's library builds.
build_core() {
    status=0
    "$cmake" --build "$build" --target qv_core -j 2 >"$scratch/build.log" 2>&1 || status=$?
}
build_core
[ $status -eq 0 ] || fail "core's library does not build from the copy: $(cat "$scratch/build.log")"
object=$build/src/CMakeFiles/qv_core.dir/core/records.cc.o
[ -f "$object" ] || fail "no $object"
built=$(stat -c %Y.%y "$object")

# Planted, the include fails the build, which names it, and core/records.cc
# is not compiled again.
sleep 1  # a later modification time than the object's
{ echo '#include "cli/run.h"'; cat "$source_dir/src/core/records.cc"; } >"$tree/src/core/records.cc"
build_core
[ $status -ne 0 ] || fail "the build of core's library passes an include of cli/"
expected='core/records.cc:1: core includes cli/run.h, of cli, a room above it'
grep -qxF "$expected" "$scratch/build.log" || fail "the failed build does not say '$expected': $(cat "$scratch/build.log")"
[ "$(stat -c %Y.%y "$object")" = "$built" ] || fail "core/records.cc compiled before the check ended"

# The compiler alone (one object, made without its target's check): a
# header of a room above, beside or not used is not found, one of a room
# used through another is.
compile() {
    local file=$1 include=$2
    { echo "#include \"$include\""; cat "$source_dir/src/$file"; } >"$tree/src/$file"
    status=0
    make -C "$build/src" "$file.o" >"$scratch/compile.log" 2>&1 || status=$?
    cp "$source_dir/src/$file" "$tree/src/$file"
}
cases=(
    'core/records.cc|cli/run.h|cli/run.h: No such file or directory'
    'catalog/order.cc|display/display.h|display/display.h: No such file or directory'
    'catalog/order.cc|exit/exit.h|exit/exit.h: No such file or directory'
    'display/summary.cc|text/utf8.h|'
)
for row in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$row"
    compile "$file" "$include"
    if [ -z "$expected" ]; then
        [ $status -eq 0 ] || fail "$include in $file does not compile: $(cat "$scratch/compile.log")"
    else
        [ $status -ne 0 ] && grep -qF "$expected" "$scratch/compile.log" ||
            fail "$include in $file: status $status: $(cat "$scratch/compile.log")"
    fi
done
echo "the build fails an include of cli/ in core/, and each room's library shows its own headers only"
