#!/usr/bin/env bash
# cmake --install into a scratch prefix puts the program and its manual in
# place, and the installed program runs.
# Arguments: the build folder, the cmake command, the project version, the manual.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build=$1 cmake=$2 version=$3 manual=$4
need setsid
make_scratch
unset DESTDIR  # it would move the install below itself

prefix="$scratch/prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"

# Exactly the program and the manual as written (the gzipped one is the package's).
installed=$(cd "$prefix" && find . -type f | sort)
[ "$installed" = $'./bin/qv\n./share/man/man1/qv.1' ] || fail "installed files: $installed"
[ -x "$prefix/bin/qv" ] || fail "bin/qv is not executable"
cmp -s "$manual" "$prefix/share/man/man1/qv.1" || fail "share/man/man1/qv.1 differs from $manual"

check_lists_directory "$prefix/bin/qv"
check_version "$prefix/bin/qv" "$version"
echo "installed into a scratch prefix: bin/qv lists a directory, qv $version"
