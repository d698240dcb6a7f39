#!/usr/bin/env bash
# scripts/release builds no release of a version that has no dated section
# of its own in CHANGELOG.md: it says so, exits 1, and builds and writes
# nothing. Each case is a commit of its own in a clone of the checked-out
# one, with the version in CMakeLists.txt's project() or its heading in
# CHANGELOG.md changed.
# Argument: the source folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source_dir=$1
need git sed
if ! git -C "$source_dir" rev-parse --verify --quiet HEAD >/dev/null; then
    echo "$source_dir is not a git checkout: a release is built from a commit"
    exit 77
fi
make_scratch
clone=$scratch/qv
commit=$(git -C "$source_dir" rev-parse HEAD)
git clone -q --shared --no-checkout "$source_dir" "$clone"
version=$(git -C "$clone" show "$commit:CMakeLists.txt" |
    sed -n 's/^project(qv VERSION \([0-9][0-9.]*\) .*/\1/p')
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
heading_of_version="^## \[${version//./\\.}\] - .*"

# The version the commit releases ("-": as checked out) and the heading
# that takes the place of its section's ("-": none).
while IFS='|' read -r released heading; do
    git -C "$clone" -c advice.detachedHead=false checkout -q -f "$commit"
    if [ "$released" = - ]; then
        released=$version
    else
        sed -i "s/^project(qv VERSION [0-9.]* /project(qv VERSION $released /" "$clone/CMakeLists.txt"
        grep -q "^project(qv VERSION $released " "$clone/CMakeLists.txt" ||
            fail "the version in CMakeLists.txt did not become $released"
    fi
    if [ "$heading" != - ]; then
        sed -i "s/$heading_of_version/$heading/" "$clone/CHANGELOG.md"
        grep -qxF -- "$heading" "$clone/CHANGELOG.md" || fail "CHANGELOG.md has no '$heading'"
    fi
    git -C "$clone" -c user.name=qv -c user.email=qv@example.invalid -c commit.gpgsign=false \
        commit -q -a -m "Release $released with '$heading'"

    status=0
    "$clone/scripts/release" --dist "$scratch/dist" --jobs 1 >"$scratch/out" 2>"$scratch/err" ||
        status=$?
    case="$released with '$heading'"
    [ $status -eq 1 ] || fail "$case: status $status: $(cat "$scratch/err")"
    grep -qF "scripts/release: CHANGELOG.md has no section for $released," "$scratch/err" ||
        fail "$case: $(cat "$scratch/err")"
    ! grep -q '^== ' "$scratch/out" || fail "$case: began to build: $(cat "$scratch/out")"
    [ ! -e "$scratch/dist" ] || fail "$case: wrote $(ls "$scratch/dist")"
done <<EOF
9.9.9|-
${version%.*}|-
-|## [$version]
-|## [$version] - 2026-13-45
-|## [$version] - 2026-12
-|### [$version] - 2026-12-25
-|## [$version] - 2026-12-25 (withdrawn)
EOF
echo "scripts/release refuses a version that CHANGELOG.md has not dated"
