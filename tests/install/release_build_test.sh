#!/usr/bin/env bash
# scripts/release builds the release of the checked-out commit into dist/,
# and a second build of the same commit, elsewhere, a little later, in
# another time zone, locale and umask, gives the same bytes. Both run at
# once, in two clones of the source. The releases are left in $2 for the
# tests that look inside them (release_package_test.sh and
# release_windows_test.sh).
# Arguments: the source folder, the folder for the releases, the version.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source_dir=$1 releases=$2 version=$3
need git sha256sum dpkg-deb unzip
if ! git -C "$source_dir" rev-parse --verify --quiet HEAD >/dev/null; then
    echo "$source_dir is not a git checkout: a release is built from a commit"
    exit 77
fi

rm -rf "$releases"
first=$releases/first/qv
second=$releases/second/a/folder/of/another/length/qv
commit=$(git -C "$source_dir" rev-parse HEAD)
for clone in "$first" "$second"; do
    git clone -q --shared --no-checkout "$source_dir" "$clone"
    git -C "$clone" -c advice.detachedHead=false checkout -q "$commit"
    mkdir -p "$clone.tmp"
done

# Two jobs each: the rest of the suite runs beside them.
(TMPDIR=$first.tmp "$first/scripts/release" --jobs 2 >"$first.log" 2>&1) &
one=$!
# The second begins once the first is past its setup, building, and the clock
# has moved to a later two seconds (zip's step): a date that leaks differs.
began=$(date +%s)
until grep -qs '^== source' "$first.log" && (($(date +%s) / 2 > began / 2)); do
    if ! kill -0 $one 2>/dev/null; then
        status=0
        wait $one || status=$?
        fail "scripts/release ended ($status) before the second began: $(cat "$first.log")"
    fi
    (($(date +%s) < began + 120)) ||
        fail "scripts/release did not begin its build in 120 seconds: $(cat "$first.log")"
    sleep 0.1
done
(umask 077 && TMPDIR=$second.tmp TZ=Pacific/Kiritimati LC_ALL=C \
    "$second/scripts/release" --jobs 3 >"$second.log" 2>&1) &
two=$!
status=0
wait $one || status=$?
[ $status -eq 0 ] || fail "scripts/release failed ($status): $(cat "$first.log")"
wait $two || status=$?
[ $status -eq 0 ] || fail "the second scripts/release failed ($status): $(cat "$second.log")"

# Into dist/, where it says it put them, and SHA256SUMS verifies.
arch=$(dpkg --print-architecture)
expected="SHA256SUMS
qv-$version-windows-x86_64.zip
qv-$version.tar.gz
qv_${version}_$arch.deb"
for clone in "$first" "$second"; do
    [ "$(cd "$clone/dist" && LC_ALL=C ls)" = "$expected" ] ||
        fail "$clone/dist holds: $(ls "$clone/dist")"
    while read -r name; do
        grep -qxF "  $clone/dist/$name" "$clone.log" ||
            fail "scripts/release did not say where $name is: $(cat "$clone.log")"
    done <<<"$expected"
    (cd "$clone/dist" && sha256sum --check --strict --quiet SHA256SUMS) ||
        fail "SHA256SUMS does not verify in $clone/dist"
    [ "$(awk '{ print $2 }' "$clone/dist/SHA256SUMS")" = "$(sed 1d <<<"$expected")" ] ||
        fail "SHA256SUMS covers: $(cat "$clone/dist/SHA256SUMS")"
done

# No build folder in the programs: each was built under its clone's scratch
# folder, in a folder scripts/release made there.
dpkg-deb --fsys-tarfile "$first/dist/qv_${version}_$arch.deb" | tar -xO ./usr/bin/qv >"$first.tmp/qv"
unzip -p "$first/dist/qv-$version-windows-x86_64.zip" "qv-$version-windows-x86_64/qv.exe" >"$first.tmp/qv.exe"
for program in "$first.tmp/qv" "$first.tmp/qv.exe"; do
    [ -s "$program" ] || fail "no $(basename "$program") in the release"
    ! grep -aq -e "$first.tmp" -e "qv-release\." "$program" ||
        fail "$(basename "$program") holds its build folder"
done

# Byte for byte the same; where not, which file, and why (diffoscope).
if ! cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
    differ=$(diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" | awk '/^</ { print $3 }')
    for name in $differ; do
        echo "== $name differs between the two builds:" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$first/dist/$name" "$second/dist/$name" 2>&1 | head -n 150 >&2 || true
        fi
    done
    fail "two builds of one commit differ in:" $differ
fi
echo "two builds agree: $(tr '\n' ' ' <"$first/dist/SHA256SUMS")"
