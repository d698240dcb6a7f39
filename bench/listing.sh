#!/usr/bin/env bash
# Times qv against ls -l --color=always on one directory of 2,000 files.
# Both run in a new session (no terminal, so qv paints its in-memory screen
# and writes it out as text) with standard output to /dev/null, so that
# neither is held up by a terminal. Not a test: it prints the figures.
#
#   bench/listing.sh [runs]     (default 20 runs of each)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}

cmake -S "$top" -B "$top/build-bench" -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-bench" --target qv -j "$(nproc)" >/dev/null
qv=$top/build-bench/qv

dir=$(mktemp -d /tmp/qv-bench-XXXXXX)
trap 'rm -rf "$dir"' EXIT
exts=(TXT EXE ZIP CMD C H DAT)
for i in $(seq 1 2000); do
    f=$dir/F$(printf %05d "$i").${exts[i % ${#exts[@]}]}
    head -c $((i * 37 % 5000)) /dev/zero >"$f"
    touch -d "@$((1600000000 + i * 7919))" "$f"
done

# Warm the directory cache and check that both list all 2,000 entries.
qv_lines=$(setsid "$qv" /1 "C:$dir" </dev/null | grep -c '^F')
ls_lines=$(ls -l --color=always "$dir" | grep -c ' F')
echo "entries listed: qv $qv_lines, ls $ls_lines"

# Milliseconds with three decimals of one run of "$@".
time_one() {
    local start end
    start=$(date +%s%N)
    "$@" </dev/null >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

qv_times=()
ls_times=()
for _ in $(seq 1 "$runs"); do
    # Alternate, so that a change of machine load falls on both alike.
    qv_times+=("$(time_one setsid "$qv" /1 "C:$dir")")
    ls_times+=("$(time_one setsid ls -l --color=always "$dir")")
done

summary() {
    printf '%s\n' "$@" | sort -n | awk '
        { t[NR] = $1; sum += $1 }
        END { printf "min %7.2f  median %7.2f  mean %7.2f  max %7.2f ms\n",
              t[1] / 1000, t[int((NR + 1) / 2)] / 1000, sum / NR / 1000, t[NR] / 1000 }'
}
echo "runs: $runs each, 2,000 files in $dir"
printf 'qv /1 (setsid)          '; summary "${qv_times[@]}"
printf 'ls -l --color=always    '; summary "${ls_times[@]}"
