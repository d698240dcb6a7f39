#!/usr/bin/env bash
# Times qv with no terminal against three floor programs (floor: getdents and
# one fstatat per entry; floor2: that and one lgetxattr per entry, what qv
# must do to read the DOS attributes that Samba or wine may have stored;
# floor3: the same by getxattrat on the directory, Linux 6.13 on) and
# ls -l --color=always on directories of 10, 100, 1,000 and 2,000 entries
# and, past the default limit, qv /1 --limit=0 on 20,000; and qv /? against
# /bin/true, in interleaved rounds; prints medians and paired ratios.
# Also: an empty directory against floor; --long-names against the 8.3
# view; what a shell makes of DIR/* (2,000 and 10,000 names), given from
# another folder and from inside DIR, against qv DIR and ls -l DIR/*; and
# d*/x.txt over 5,000, 10,000 and 20,000 directories of one name each.
# Not a test: it prints the figures (and, where strace is at hand, the
# calls of the empty listing).
#
#   bench/listing.sh [rounds] [baseline-qv]     (default 25 rounds)
#
# With a second qv binary (an earlier build, say), it is timed in the same
# rounds, as "base /1" and so on, against the same floor (not with
# --limit=0 or --long-names: an earlier build may know neither).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-25}
baseline=${2:-}
build=$top/build-bench

cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target qv -j "$(nproc)" >/dev/null
cc -O2 -o "$build/floor" "$top/bench/floor.c"
cc -O2 -o "$build/floor2" "$top/bench/floor_xattr.c"
cc -O2 -o "$build/floor3" "$top/bench/floor3.c"
cc -O2 -o "$build/timer" "$top/bench/timer.c"
qv=$build/qv

scratch=$(mktemp -d /tmp/qv-bench-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# Mixed names (8.3 and long, upper and lower case), sizes and times, and a
# subdirectory in every fifty entries. The files are written by the shell
# itself and their times set by one perl, so that 20,000 take seconds.
make_dir() {
    local dir=$1 count=$2 i name number
    local exts=(TXT EXE ZIP CMD c h dat)
    mkdir -p "$dir"
    for ((i = 1; i <= count; i++)); do
        if ((i % 50 == 0)); then
            name=$dir/dir$i
            mkdir "$name"
        elif ((i % 3 == 0)); then
            name=$dir/a_longer_name_$i.${exts[i % 7]}
            printf '%*s' $((i * 37 % 50000)) '' >"$name"
        else
            printf -v number %05d "$i"
            name=$dir/F$number.${exts[i % 7]}
            printf '%*s' $((i * 53 % 5000)) '' >"$name"
        fi
        printf '%s %s\n' $((1600000000 + i * 7919)) "$name"
    done | perl -ne 'chomp; my ($t, $f) = split / /, $_, 2; utime $t, $t, $f or die "$f: $!\n"'
}

# Directories of one name each: d00000/x.txt ...
make_one_name_dirs() {
    local dir=$1 count=$2 i
    mkdir -p "$dir"
    for ((i = 0; i < count; i++)); do
        printf -v name '%s/d%05d' "$dir" "$i"
        mkdir "$name"
        : >"$name/x.txt"
    done
}

plan=$scratch/plan
: >"$plan"
ls_bin=$(type -P ls)
mkdir "$scratch/empty"
printf 'floor empty\t%s\t%s\n' "$build/floor" "$scratch/empty" >>"$plan"
printf 'qv empty\t%s\tC:%s\n' "$qv" "$scratch/empty" >>"$plan"
[ -z "$baseline" ] || printf 'base empty\t%s\tC:%s\n' "$baseline" "$scratch/empty" >>"$plan"
for n in 10 100 1000 2000; do
    make_dir "$scratch/d$n" "$n"
    d=$scratch/d$n
    printf 'floor %s\t%s\t%s\n' "$n" "$build/floor" "$d" >>"$plan"
    printf 'floor2 %s\t%s\t%s\n' "$n" "$build/floor2" "$d" >>"$plan"
    printf 'floor3 %s\t%s\t%s\n' "$n" "$build/floor3" "$d" >>"$plan"
    printf 'qv /1 %s\t%s\t/1\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'qv /4 %s\t%s\t/4\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'qv /1 --long-names %s\t%s\t/1\t--long-names\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'qv /4 --long-names %s\t%s\t/4\t--long-names\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'ls -l %s\t%s\t-l\t--color=always\t%s\n' "$n" "$ls_bin" "$d" >>"$plan"
    if [ -n "$baseline" ]; then
        printf 'base /1 %s\t%s\t/1\tC:%s\n' "$n" "$baseline" "$d" >>"$plan"
        printf 'base /4 %s\t%s\t/4\tC:%s\n' "$n" "$baseline" "$d" >>"$plan"
    fi
done
# What a shell makes of DIR/*: the names from another folder, and from
# inside DIR (cd DIR; qv *), one argument each.
make_dir "$scratch/d10000" 10000
for n in 2000 10000; do
    d=$scratch/d$n
    (cd "$d" && printf '%s\n' *) >"$scratch/names$n"
    sed "s|^|$d/|" "$scratch/names$n" >"$scratch/paths$n"
    printf 'qv /1 DIR %s\t%s\t/1\t--limit=0\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'qv /1 DIR/* %s\t%s\t/1\t<%s\n' "$n" "$qv" "$scratch/paths$n" >>"$plan"
    printf 'qv /1 * in DIR %s\tcd=%s\t%s\t/1\t<%s\n' "$n" "$d" "$qv" "$scratch/names$n" >>"$plan"
    printf 'ls -l DIR/* %s\t%s\t-l\t--color=always\t<%s\n' "$n" "$ls_bin" "$scratch/paths$n" >>"$plan"
    [ -z "$baseline" ] ||
        printf 'base /1 DIR/* %s\t%s\t/1\t<%s\n' "$n" "$baseline" "$scratch/paths$n" >>"$plan"
done
# Many listings: d*/x.txt over directories of one name each.
for n in 5000 10000 20000; do
    make_one_name_dirs "$scratch/one$n" "$n"
    (cd "$scratch/one$n" && printf '%s\n' d*/x.txt) >"$scratch/one$n.list"
    printf 'qv /1 d*/x.txt %s\tcd=%s\t%s\t/1\t<%s\n' "$n" "$scratch/one$n" "$qv" \
        "$scratch/one$n.list" >>"$plan"
    [ -z "$baseline" ] || printf 'base /1 d*/x.txt %s\tcd=%s\t%s\t/1\t<%s\n' "$n" \
        "$scratch/one$n" "$baseline" "$scratch/one$n.list" >>"$plan"
done
# Ten times the default limit, lifted.
make_dir "$scratch/d20000" 20000
d=$scratch/d20000
printf 'floor 20000\t%s\t%s\n' "$build/floor" "$d" >>"$plan"
printf 'floor2 20000\t%s\t%s\n' "$build/floor2" "$d" >>"$plan"
printf 'floor3 20000\t%s\t%s\n' "$build/floor3" "$d" >>"$plan"
printf 'qv /1 --limit=0 20000\t%s\t/1\t--limit=0\tC:%s\n' "$qv" "$d" >>"$plan"
printf 'ls -l 20000\t%s\t-l\t--color=always\t%s\n' "$(type -P ls)" "$d" >>"$plan"
printf 'qv /?\t%s\t/?\n' "$qv" >>"$plan"
printf 'true\t%s\n' "$(type -P true)" >>"$plan"
[ -z "$baseline" ] || printf 'base /?\t%s\t/?\n' "$baseline" >>"$plan"
printf '=\tqv empty\tfloor empty\n' >>"$plan"
[ -z "$baseline" ] || printf '=\tbase empty\tfloor empty\n=\tqv empty\tbase empty\n' >>"$plan"
for n in 10 100 1000 2000; do
    printf '=\tqv /1 %s\tfloor %s\n=\tqv /4 %s\tfloor %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tqv /1 %s\tfloor2 %s\n=\tqv /4 %s\tfloor2 %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tqv /1 %s\tfloor3 %s\n=\tqv /4 %s\tfloor3 %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tfloor3 %s\tfloor2 %s\n' "$n" "$n" >>"$plan"
    printf '=\tqv /1 %s\tls -l %s\n=\tqv /4 %s\tls -l %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tfloor %s\tls -l %s\n=\tfloor2 %s\tls -l %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tqv /1 --long-names %s\tqv /1 %s\n' "$n" "$n" >>"$plan"
    printf '=\tqv /4 --long-names %s\tqv /4 %s\n' "$n" "$n" >>"$plan"
    if [ -n "$baseline" ]; then
        printf '=\tbase /1 %s\tfloor %s\n=\tbase /4 %s\tfloor %s\n' "$n" "$n" "$n" "$n" >>"$plan"
        printf '=\tbase /1 %s\tls -l %s\n=\tbase /4 %s\tls -l %s\n' "$n" "$n" "$n" "$n" >>"$plan"
        printf '=\tqv /1 %s\tbase /1 %s\n=\tqv /4 %s\tbase /4 %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    fi
done
for n in 2000 10000; do
    printf '=\tqv /1 DIR/* %s\tqv /1 DIR %s\n' "$n" "$n" >>"$plan"
    printf '=\tqv /1 * in DIR %s\tqv /1 DIR %s\n' "$n" "$n" >>"$plan"
    printf '=\tqv /1 DIR/* %s\tls -l DIR/* %s\n' "$n" "$n" >>"$plan"
    [ -z "$baseline" ] || printf '=\tqv /1 DIR/* %s\tbase /1 DIR/* %s\n' "$n" "$n" >>"$plan"
done
for n in 5000 10000 20000; do
    [ -z "$baseline" ] ||
        printf '=\tqv /1 d*/x.txt %s\tbase /1 d*/x.txt %s\n' "$n" "$n" >>"$plan"
done
printf '=\tqv /1 --limit=0 20000\tfloor 20000\n' >>"$plan"
printf '=\tqv /1 --limit=0 20000\tfloor2 20000\n' >>"$plan"
printf '=\tqv /1 --limit=0 20000\tfloor3 20000\n' >>"$plan"
printf '=\tqv /1 --limit=0 20000\tls -l 20000\n' >>"$plan"
printf '=\tfloor 20000\tls -l 20000\n=\tfloor2 20000\tls -l 20000\n' >>"$plan"
printf '=\tqv /?\ttrue\n' >>"$plan"
[ -z "$baseline" ] || printf '=\tbase /?\ttrue\n' >>"$plan"

# Each listing must be whole before it is timed.
for n in 10 100 1000 2000 20000; do
    listed=$(setsid "$qv" /1 --limit=0 "C:$scratch/d$n" </dev/null | grep -c " Files,")
    [ "$listed" = 1 ] || { echo "qv did not list $scratch/d$n" >&2; exit 1; }
done

# The calls of the empty listing, beside those of a program that does nothing.
if strace -f -o /dev/null true 2>/dev/null; then
    calls() { strace -f -c -o "$scratch/calls" "$@" >/dev/null && awk '$NF == "total" { print $4 }' "$scratch/calls"; }
    echo "system calls: qv empty $(calls "$qv" "C:$scratch/empty"), floor empty $(calls "$build/floor" "$scratch/empty"), true $(calls true)"
fi
echo "rounds: $rounds; no terminal, output to /dev/null"
"$build/timer" "$rounds" "$plan"
