#!/usr/bin/env bash
# The release's Windows archive holds qv.exe, the README and its pictures,
# the licence, the changelog and qv.exe's manual as a web page, in one
# folder, and that qv.exe runs under wine: it knows its version and lists a
# folder.
# Arguments: the release's dist folder, the version, the source folder the
# release was built from.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dist=$1 version=$2 source_dir=$3
need unzip mandoc wine wineserver setsid awk
make_scratch
folder=qv-$version-windows-x86_64
zip=$dist/$folder.zip
[ -f "$zip" ] || fail "no $zip (the release build failed?)"

members=$(unzip -Z1 "$zip" | LC_ALL=C sort)
pictures=$(cd "$source_dir" && ls doc/*.svg | sed "s|^|$folder/|")
expected="$folder/CHANGELOG.md
$folder/LICENSE.txt
$folder/README.md
$pictures
$folder/qv.exe
$folder/qv.html"
[ "$members" = "$expected" ] || fail "the archive holds: $members"
unzip -q "$zip" -d "$scratch"
unpacked=$scratch/$folder
cmp -s "$unpacked/README.md" "$source_dir/README.md" || fail "README.md is not the source's"
cmp -s "$unpacked/CHANGELOG.md" "$source_dir/CHANGELOG.md" || fail "CHANGELOG.md is not the source's"
cmp -s "$unpacked/LICENSE.txt" "$source_dir/LICENSE" || fail "LICENSE.txt is not the source's LICENSE"
# Every picture the README shows, beside it.
for picture in $(grep -o '](doc/[^)]*\.svg)' "$source_dir/README.md" | sed 's/^](//; s/)$//'); do
    cmp -s "$unpacked/$picture" "$source_dir/$picture" || fail "the archive lacks the README's $picture"
done
# qv.exe's own manual, the Windows page of the source, with the version in its foot.
awk -v platform=windows -f "$source_dir/doc/select-platform.awk" "$source_dir/doc/qv.1.in" |
    mandoc -Thtml -I os="qv $version" | cmp -s - "$unpacked/qv.html" ||
    fail "qv.html is not the Windows manual as mandoc -Thtml writes it"
grep -q '<title>QV(1)</title>' "$unpacked/qv.html" || fail "qv.html has no title"
grep -qF "<td class=\"foot-os\">qv $version</td>" "$unpacked/qv.html" ||
    fail "qv.html's foot: $(grep 'foot-os' "$unpacked/qv.html")"

# A prefix of the test's own: the build's tests have theirs elsewhere.
export WINEPREFIX=$scratch/wineprefix WINEDEBUG=-all LC_ALL=C.UTF-8
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
"$source_dir/tests/win32/prepare-prefix" "$WINEPREFIX"
run_without_terminal wine "$unpacked/qv.exe" --version
[ "$status" -eq 0 ] || fail "qv.exe --version: status $status: $(cat "$scratch/err")"
[ "$(tr -d '\r' <"$scratch/out")" = "qv $version" ] ||
    fail "qv.exe --version printed '$(cat "$scratch/out")'"

listed=$scratch/listed
mkdir -p "$listed/sub"
printf hello >"$listed/alpha.txt"
head -c 12345 /dev/zero >"$listed/SETUP.EXE"
run_without_terminal wine "$unpacked/qv.exe" /1 "Z:${listed//\//\\}"
[ "$status" -eq 0 ] || fail "qv.exe /1: status $status: $(cat "$scratch/err")"
tr -d '\r' <"$scratch/out" >"$scratch/listing"
for row in "SETUP    EXE  12345 " "alpha    txt      5 " "sub           <dir> "; do
    grep -qF "$row" "$scratch/listing" || fail "qv.exe did not list '$row': $(cat "$scratch/listing")"
done
grep -q '^3 Files, ' "$scratch/listing" || fail "qv.exe's summary: $(tail -1 "$scratch/listing")"
echo "$folder.zip: $(tr '\n' ' ' <<<"$members"); qv.exe runs under wine"
