#!/usr/bin/env bash
# Times qv with no terminal against three floor programs (floor: getdents and
# one fstatat per entry; floor2: that and one lgetxattr per entry, what qv
# must do to read the DOS attributes that Samba or wine may have stored;
# floor3: the same by getxattrat on the directory, Linux 6.13 on) and
# ls -l --color=always on directories of 10, 100, 1,000 and 2,000 entries
# and, past the default limit, qv /1 --limit=0 on 20,000; and qv /? against
# /bin/true, in interleaved rounds; prints medians and paired ratios.
# Not a test: it prints the figures.
#
#   bench/listing.sh [rounds] [baseline-qv]     (default 25 rounds)
#
# With a second qv binary (an earlier build, say), it is timed in the same
# rounds, as "base /1" and so on, against the same floor (not on 20,000
# entries: an earlier build may know no --limit).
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

plan=$scratch/plan
: >"$plan"
for n in 10 100 1000 2000; do
    make_dir "$scratch/d$n" "$n"
    d=$scratch/d$n
    printf 'floor %s\t%s\t%s\n' "$n" "$build/floor" "$d" >>"$plan"
    printf 'floor2 %s\t%s\t%s\n' "$n" "$build/floor2" "$d" >>"$plan"
    printf 'floor3 %s\t%s\t%s\n' "$n" "$build/floor3" "$d" >>"$plan"
    printf 'qv /1 %s\t%s\t/1\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'qv /4 %s\t%s\t/4\tC:%s\n' "$n" "$qv" "$d" >>"$plan"
    printf 'ls -l %s\t%s\t-l\t--color=always\t%s\n' "$n" "$(type -P ls)" "$d" >>"$plan"
    if [ -n "$baseline" ]; then
        printf 'base /1 %s\t%s\t/1\tC:%s\n' "$n" "$baseline" "$d" >>"$plan"
        printf 'base /4 %s\t%s\t/4\tC:%s\n' "$n" "$baseline" "$d" >>"$plan"
    fi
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
for n in 10 100 1000 2000; do
    printf '=\tqv /1 %s\tfloor %s\n=\tqv /4 %s\tfloor %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tqv /1 %s\tfloor2 %s\n=\tqv /4 %s\tfloor2 %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tqv /1 %s\tfloor3 %s\n=\tqv /4 %s\tfloor3 %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tfloor3 %s\tfloor2 %s\n' "$n" "$n" >>"$plan"
    printf '=\tqv /1 %s\tls -l %s\n=\tqv /4 %s\tls -l %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    printf '=\tfloor %s\tls -l %s\n=\tfloor2 %s\tls -l %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    if [ -n "$baseline" ]; then
        printf '=\tbase /1 %s\tfloor %s\n=\tbase /4 %s\tfloor %s\n' "$n" "$n" "$n" "$n" >>"$plan"
        printf '=\tbase /1 %s\tls -l %s\n=\tbase /4 %s\tls -l %s\n' "$n" "$n" "$n" "$n" >>"$plan"
    fi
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

echo "rounds: $rounds; no terminal, output to /dev/null"
"$build/timer" "$rounds" "$plan"
