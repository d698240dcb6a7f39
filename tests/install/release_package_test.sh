#!/usr/bin/env bash
# The release's Debian package passes lintian with no error and no warning,
# carries the licence, a changelog whose newest entry is this version and
# the Linux manual, and its qv runs.
# Arguments: the release's dist folder, the version, the source folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dist=$1 version=$2 source_dir=$3
need lintian dpkg-deb dpkg-parsechangelog setsid awk
make_scratch
deb=$dist/qv_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb (the release build failed?)"

# Info tags are shown, and only errors and warnings fail. Lintian's remark
# on running as root is no finding.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian" || true
[ $status -eq 0 ] || fail "lintian: status $status"
! grep -q '^[EW]: ' "$scratch/lintian" || fail "lintian reports errors or warnings"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/qv
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "the copyright file is not machine-readable: $(head -3 "$doc/copyright")"
# The licence's own words, each line of them.
while IFS= read -r line; do
    [ -z "$line" ] || [[ $line == Copyright* ]] || [[ $line == "MIT License" ]] ||
        grep -qxF " $line" "$doc/copyright" || fail "the copyright file lacks: $line"
done <"$source_dir/LICENSE"
gzip -dc "$doc/changelog.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is $(dpkg-parsechangelog -l "$scratch/changelog" -S Version)"
# The manual of the package is the Linux page of the source.
awk -v platform=linux -f "$source_dir/doc/select-platform.awk" "$source_dir/doc/qv.1.in" |
    cmp -s - <(gzip -dc "$root/usr/share/man/man1/qv.1.gz") ||
    fail "the package's qv.1.gz is not the Linux manual of the source"
check_version "$root/usr/bin/qv" "$version"
echo "lintian: no errors or warnings in $(basename "$deb")"
