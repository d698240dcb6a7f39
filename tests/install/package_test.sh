#!/usr/bin/env bash
# cpack -G DEB makes the Debian package: the program, the gzipped manual,
# the copyright file and the changelog under /usr, a description, a
# maintainer, the libraries it needs as dependencies, no scripts that an
# install or a removal would run, and a qv that runs once taken out of it.
# Arguments: the build folder, the cpack command, the project version, the manual.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build=$1 cpack=$2 version=$3 manual=$4
need setsid dpkg dpkg-deb dpkg-parsechangelog dpkg-shlibdeps file gzip ldd pkg-config
make_scratch

"$cpack" -G DEB -B "$scratch/out.d" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
deb="$scratch/out.d/qv_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$scratch/out.d")"

# The files, their modes and their owner.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }')
expected="-rwxr-xr-x root/root ./usr/bin/qv
-rw-r--r-- root/root ./usr/share/doc/qv/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/qv/copyright
-rw-r--r-- root/root ./usr/share/man/man1/qv.1.gz"
[ "$files" = "$expected" ] || fail "dpkg-deb -c lists: $files"

# The control fields.
dpkg-deb -I "$deb" >"$scratch/info"
field() { sed -n "s/^ $1: //p" "$scratch/info"; }
[ "$(field Package)" = qv ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
# A long text after the summary, in lines of running text (an indented one
# would show as preformatted).
long=$(awk '/^ Description:/ { on = 1; next } on && /^ [^ ]/ { exit } on' "$scratch/info")
[ -n "$long" ] || fail "the Description has no long text"
! grep -qv '^  [^ ]' <<<"$long" || fail "the Description has lines that are not running text: $long"
# Nothing but the control file and the checksums: no maintainer scripts.
members=$(awk '/^ +[0-9]+ bytes, +[0-9]+ lines/ {
    name = ($5 == "*") ? $6 : $5
    if (name != "control" && name != "md5sums") print name
}' "$scratch/info")
[ -z "$members" ] || fail "control members besides control and md5sums: $members"

# Taken out of the package, the program runs and the manual is the one written.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
qv="$root/usr/bin/qv"
check_lists_directory "$qv"
check_version "$qv" "$version"
gzip -dc "$root/usr/share/man/man1/qv.1.gz" | cmp -s - "$manual" ||
    fail "the packaged manual differs from $manual"
# One maintainer (QV_MAINTAINER) in the control file and the changelog.
gzip -dc "$root/usr/share/doc/qv/changelog.gz" >"$scratch/changelog"
signed=$(dpkg-parsechangelog -l "$scratch/changelog" -S Maintainer)
[ "$signed" = "$(field Maintainer)" ] ||
    fail "the changelog is signed by '$signed', the package's Maintainer is '$(field Maintainer)'"
[[ $(file -b "$qv") == *", stripped"* ]] || fail "usr/bin/qv is not stripped: $(file -b "$qv")"

# Depends names the package of every shared library that the program loads.
depends=$(field Depends)
while read -r library path; do
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")") ||
        fail "no package holds $path"
    owner=${owner%%:*}
    [[ ", $depends," == *", $owner ("* ]] || fail "Depends ($depends) lacks $owner for $library"
done < <(ldd "$qv" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')
[[ $depends == *"libc6 ("* ]] || fail "Depends lacks libc6: $depends"
# libblkid is loaded only when a label needs it: ldd does not show it.
[[ $depends == *"libblkid1 ("* ]] || fail "Depends lacks libblkid1: $depends"
# At the version whose header it was built with.
blkid=$(pkg-config --modversion blkid) || fail "pkg-config knows no blkid"
[[ ", $depends," == *", libblkid1 (>= $blkid),"* ]] || fail "Depends lacks libblkid1 (>= $blkid): $depends"
echo "$(basename "$deb"): Depends: $depends"
