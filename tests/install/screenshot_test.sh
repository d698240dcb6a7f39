#!/usr/bin/env bash
# The README's pictures are what qv paints: scripts/screenshot, run again
# with this build's qv, draws doc/qv.svg, doc/qv-1.svg and doc/qv-long.svg
# byte for byte.
# Arguments: the source folder, the qv to run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source_dir=$1 qv=$2
need tmux unshare perl
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "no user namespaces here: scripts/screenshot needs them for its file system"
    exit 77
fi
make_scratch
"$source_dir/scripts/screenshot" --qv "$qv" --out "$scratch" >"$scratch/log" 2>&1 ||
    fail "scripts/screenshot failed: $(cat "$scratch/log")"
for name in qv qv-1 qv-long; do
    cmp -s "$source_dir/doc/$name.svg" "$scratch/$name.svg" || {
        diff "$source_dir/doc/$name.svg" "$scratch/$name.svg" | head -n 40 >&2 || true
        fail "doc/$name.svg is not what qv paints now: run scripts/screenshot"
    }
done
echo "doc/qv.svg, doc/qv-1.svg and doc/qv-long.svg are what qv paints"
