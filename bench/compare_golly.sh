#!/bin/sh
# Compares the engine's step with bgolly (Golly's command-line tool, QuickLife) on the same
# random 50% soup: a SIZE x SIZE bounded torus, B3/S23, GENERATIONS generations.
#
#   bench/compare_golly.sh [TESSAREL_BENCH] [SIZE] [GENERATIONS]
#   bench/compare_golly.sh TESSAREL_BENCH PATTERN SIZE GENERATIONS
#
# The second form runs a pattern that changes in few places (gun, rpentomino, acorn) in a
# SIZE x SIZE plain grid, on one core and on all, each beside bgolly on the same pattern.
#
# TESSAREL_BENCH defaults to build-bench/bench/tessarel_bench next to this script's folder.
# Installs Debian's golly package when bgolly is missing (as root, or through sudo).
# Prints both rates, the ratios against the targets, and whether the final populations agree.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build-bench/bench/tessarel_bench}
size=${2:-4096}
gens=${3:-100}

if [ ! -x "$bench" ]; then
    echo "no benchmark binary at $bench; build the target tessarel_bench and pass its path" >&2
    exit 1
fi

if ! command -v bgolly >/dev/null 2>&1; then
    echo "bgolly is missing: installing Debian's golly package" >&2
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y golly >&2
    else
        sudo DEBIAN_FRONTEND=noninteractive apt-get install -y golly >&2
    fi
fi

if [ $# -eq 4 ]; then
    pattern=$2
    size=$3
    gens=$4
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "$pattern in a ${size}x${size} plain grid, B3/S23, $gens generations"
    for threads in 1 0; do
        # Two lines: ours, then bgolly's; both end with the final population.
        out=$("$bench" --pattern "$pattern" "$size" "$gens" "$threads")
        echo "$out" | awk -v gens="$gens" 'NR == 1 { ours = $1; rate = $3; who = $6; pop = $NF }
            NR == 2 { golly = $1; gpop = $NF }
            END {
                printf "tessarel, %2d threads: %8.4f s  %10.4g gen/s   bgolly QuickLife: %8.4f s   %.2fx\n", who, ours, rate, golly, golly / ours
                if (pop != gpop) { printf "final population differs: tessarel %s, bgolly %s\n", pop, gpop; exit 1 }
                printf "final population: %s in both\n", pop
            }'
    done
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
soup=$work/soup.rle
"$bench" --soup-rle "$size" "$size" "$soup"
rule="B3/S23:T$size,$size"

# With -b bgolly stamps the time of every generation; the run is the span from generation 0
# (the pattern loaded) to the last one.
golly_seconds=$(bgolly -a QuickLife -m "$gens" -r "$rule" -b -q "$soup" 2>&1 |
    awk '/^[0-9.]+ [0-9]+$/ { if ($2 == 0) t0 = $1; t1 = $1 } END { printf "%.6f", t1 - t0 }')
golly_population=$(bgolly -a QuickLife -m "$gens" -r "$rule" "$soup" 2>&1 | awk -F': ' '/^[0-9]+: / { p = $2 } END { gsub(",", "", p); print p }')

ours_one=$("$bench" --soup "$size" "$size" "$gens" 1)
ours_all=$("$bench" --soup "$size" "$size" "$gens" 0)

cores=$(echo "$ours_all" | awk '{ print $6 }')
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo "soup: ${size}x${size} torus, B3/S23, $gens generations, 50% live"
# Fields: bgolly's seconds, then "SECONDS seconds RATE cells/s threads N path P population N"
# for one core and for all.
echo "$golly_seconds $ours_one $ours_all" | awk -v size="$size" -v gens="$gens" -v cores="$cores" '{
    golly = size * size * gens / $1
    single = $4
    every = $14
    printf "bgolly 3.3 QuickLife:   %8.4f s  %10.4g cells/s\n", $1, golly
    printf "tessarel, one core:     %8.4f s  %10.4g cells/s  %6.1fx bgolly (target 2.5x)  %s\n", $2, single, single / golly, (single / golly >= 2.5 ? "MET" : "MISSED")
    printf "tessarel, %2d cores:     %8.4f s  %10.4g cells/s  %6.1fx bgolly (target 10x with 8+ cores)  %s\n", cores, $12, every, every / golly, (every / golly >= 10 ? "MET" : (cores < 8 ? "n/a" : "MISSED"))
}'
ours_population=$(echo "$ours_one" | awk '{ print $NF }')
if [ "$ours_population" = "$golly_population" ]; then
    echo "final population: $ours_population in both"
else
    echo "final population differs: tessarel $ours_population, bgolly $golly_population"
    exit 1
fi
