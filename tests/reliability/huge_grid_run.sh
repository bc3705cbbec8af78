#!/usr/bin/env bash
# The largest grid end to end in tessarel-cli, with the peak memory of each run: 32000 x 32000
# cells filled at random, evolved, turned and saved; loaded, turned back and evolved again; and
# loaded once more to compare with what was saved. Each run should peak near the grid's two
# buffers, 2 x 1,024,128,004 bytes (about 1953 MiB). Not part of ctest: it takes minutes and
# about 2 GB of memory and a few GB of disk space.
#
#   bash tests/reliability/huge_grid_run.sh [BUILD_DIR]    (default: build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
cli=$build/cli/tessarel-cli
[ -x "$cli" ] || { echo "huge_grid_run: $cli is not built" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-huge-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs the command and prints "<peak KiB>" on fd 3 after it; its output goes to $work/out.
peak_of() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' -o "$work/peak" "$@" >"$work/out"
        tail -n 1 "$work/peak" >&3
    else
        # No GNU time: sample the high-water mark of the resident set until the run ends.
        "$@" >"$work/out" &
        local pid=$! hwm=0 v
        while kill -0 "$pid" 2>/dev/null; do
            v=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
            [ -n "$v" ] && [ "$v" -gt "$hwm" ] && hwm=$v
            sleep 0.05
        done
        wait "$pid"
        echo "$hwm" >&3
    fi
}

run() {
    local label=$1
    shift
    local start=$SECONDS
    local kib
    kib=$( { peak_of "$cli" "$@" 3>&1 1>&2; } )
    printf '%-34s %6d MiB peak, %4d s\n' "$label" $((kib / 1024)) $((SECONDS - start))
    echo "$kib" >>"$work/peaks"
}

echo "tessarel-cli: $cli"
run "new, random, evolve 2, turn, save" new resize=32000,32000 random=25 evolve=2 turn-left \
    -o "$work/huge.tsl" --info
cp "$work/out" "$work/saved.info"
echo "document: $(( $(stat -c %s "$work/huge.tsl") / 1048576 )) MiB"
run "load, turn back, evolve 1" "$work/huge.tsl" turn-right evolve=1 --info
cp "$work/out" "$work/evolved.info"
run "load again" "$work/huge.tsl" --info

# What was saved loads back: same size, generation and live cells.
grep -v '^density' "$work/saved.info" >"$work/a"
grep -v '^density' "$work/out" >"$work/b"
diff -u "$work/a" "$work/b" || { echo "huge_grid_run: the loaded grid differs from the saved one" >&2; exit 1; }
grep -q '^size: 32000 32000' "$work/evolved.info" && grep -q '^generation: 3' "$work/evolved.info" \
    || { echo "huge_grid_run: unexpected result:" >&2; cat "$work/evolved.info" >&2; exit 1; }

buffers=$((2 * 1024128004 / 1048576))
top=$(sort -n "$work/peaks" | tail -n 1)
echo "highest peak $((top / 1024)) MiB; the two buffers alone are $buffers MiB"
