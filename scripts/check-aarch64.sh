#!/usr/bin/env bash
# Cross-builds the headless part (engine, files, tessarel-cli) for 64-bit ARM with
# g++-aarch64-linux-gnu and checks it under qemu-aarch64:
#   1. GoogleTest (without GoogleMock, which no test uses) built for ARM64 from /usr/src/googletest
#      (libgtest-dev ships the source; Debian has no ARM64 GoogleTest on an x86-64 machine), once,
#      into build-aarch64/googletest/;
#   2. build-aarch64/: engine_tests, files_tests, platform_stream_tests and tessarel-cli only;
#   3. those tests under qemu (the ARM64 build runs the NEON step kernel);
#   4. tessarel-cli on both builds, on the same documents, pictures and operations: the
#      outputs (document or picture, --info, messages, exit status) must be the same bytes.
# Usage: scripts/check-aarch64.sh [X86_CLI]   (default build/cli/tessarel-cli, which must exist)
# Environment: TESSAREL_JOBS (parallel jobs, default 4).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${TESSAREL_JOBS:-4}
x86_cli=${1:-build/cli/tessarel-cli}
out=build-aarch64
sysroot=/usr/aarch64-linux-gnu
toolchain="$root/cmake/aarch64-linux-gnu.cmake"
fail() { echo "check-aarch64.sh: FAILED: $*" >&2; exit 1; }

command -v aarch64-linux-gnu-g++ >/dev/null || fail "aarch64-linux-gnu-g++ is missing (g++-aarch64-linux-gnu)"
command -v qemu-aarch64 >/dev/null || fail "qemu-aarch64 is missing (qemu-user)"
[ -x "$x86_cli" ] || fail "no x86-64 tessarel-cli at $x86_cli to compare with"
qemu=(qemu-aarch64 -L "$sysroot")

gtest="$out/googletest/install"
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "-- GoogleTest for ARM64"
    cmake -S /usr/src/googletest -B "$out/googletest/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_GMOCK=OFF -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$root/$gtest" >/dev/null \
        || fail "configure GoogleTest"
    cmake --build "$out/googletest/build" --parallel "$jobs" >/dev/null || fail "build GoogleTest"
    cmake --install "$out/googletest/build" >/dev/null || fail "install GoogleTest"
fi

# The code is optimised as in build/ (-O2), without debug information, which nobody reads here;
# the tests are listed when they run, not under qemu at build time, as this script runs them
# itself.
echo "-- ARM64 build ($out/)"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
    -DTESSAREL_UI=OFF -DTESSAREL_BENCH=OFF -DTESSAREL_PYTHON=OFF -DTESSAREL_GZIP=OFF -DGTest_DIR="$root/$gtest/lib/cmake/GTest" >/dev/null \
    || fail "configure $out/"
cmake --build "$out" --parallel "$jobs" --target engine_tests files_tests platform_stream_tests tessarel-cli \
    || fail "build $out/"
arm_cli="$out/cli/tessarel-cli"

# The death test of the thread pool runs the test binary again by exec, which qemu-user cannot do
# without binfmt_misc; it checks the pool's handling of a failed thread start, which has no
# processor-specific code.
# A run that does not finish in 15 minutes is stopped and run once more, and the log says so; a
# second hang or any failure fails the check. (Runs under qemu-user used to stop now and then
# with every thread waiting, until the thread pool's hand-over took read-modify-writes where
# it needs a store and a load kept in order.)
# The engine's tests, the longest, run in as many shards as there are jobs (GoogleTest's
# sharding), side by side with each other and with the other two binaries; each shard's log is
# build-aarch64/qemu-<binary>-<shard>.log, printed when it fails.
qemu_test() {
    local binary=$1 shard=$2 shards=$3
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard timeout --kill-after=10 900 "${qemu[@]}" \
        "$out/tests/$binary" --gtest_brief=1 \
        --gtest_filter='-ThreadPoolTest.WorkersStartedAfterAFailedStartRunEachPartOnce'
}
qemu_shard() {
    local binary=$1 shard=$2 shards=$3
    local log="$out/qemu-$(basename "$binary")-$shard.log"
    local status=0
    qemu_test "$binary" "$shard" "$shards" >"$log" 2>&1 || status=$?
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        echo "check-aarch64.sh: $binary (shard $shard of $shards) did not finish within 15 minutes under qemu-aarch64; once more" >&2
        status=0
        qemu_test "$binary" "$shard" "$shards" >"$log" 2>&1 || status=$?
    fi
    echo "$status" >"$log.status"
}
echo "-- tests under qemu-aarch64"
engine_shards=$((jobs < 4 ? jobs : 4))
runs=()
for ((i = 0; i < engine_shards; ++i)); do
    runs+=("engine/engine_tests $i $engine_shards")
done
runs+=("files/files_tests 0 1" "platform/platform_stream_tests 0 1")
running=0
for r in "${runs[@]}"; do
    read -r binary shard shards <<<"$r"
    rm -f "$out/qemu-$(basename "$binary")-$shard.log.status"
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    qemu_shard "$binary" "$shard" "$shards" &
    running=$((running + 1))
done
wait
for r in "${runs[@]}"; do
    read -r binary shard shards <<<"$r"
    log="$out/qemu-$(basename "$binary")-$shard.log"
    status=$(cat "$log.status" 2>/dev/null || echo "missing")
    if [ "$status" != 0 ]; then
        cat "$log"
        fail "$binary (shard $shard of $shards) under qemu (exit status $status)"
    fi
    echo "$binary, shard $((shard + 1)) of $shards: $(grep -E '^\[  PASSED  \]' "$log" || echo passed)"
done

echo "-- tessarel-cli: ARM64 against x86-64"
cmp_dir="$out/compare"
rm -rf "$cmp_dir"
mkdir -p "$cmp_dir"
cases=()
for doc in fuzz/corpus/fuzz_document/*; do
    cases+=("$doc --info -o -" "$doc evolve=9 --info -o -" "$doc turn-right move=5,-3 --export -o -")
done
for pic in fuzz/corpus/fuzz_text_import/*; do
    cases+=("--import 2,3 $pic evolve=4 --info -o -" "--import -1,2 $pic --life .. --export --cut-margin -o -")
done
for topology in PLAIN PILLERLR PILLERUD TORUS MOBIUSLR MOBIUSUD KLEINLR KLEINUD; do
    cases+=("new resize=300,260 random=37 topology=$topology evolve=25 --info -o -"
        "new resize=40,4200 random=45 topology=$topology rule=B36/S23 evolve=6 -o -"
        "new resize=129,131 random=50 topology=$topology turn-left move=-70,33 evolve=3 reverse-lr -o -"
        "new resize=200,300 random=33 topology=$topology reverse-ud turn-right evolve=2 move=7,150 --export -o -")
done
cases+=("new resize=600,500 random=50 --info -o -" "new resize=1000,900 random=7 turn-left turn-left --info -o -"
    "new resize=512,512 random=100 clear random=61 evolve=1 --export --life ab --space _ -o -"
    "new resize=16,16 random=0 evolve=3 --export --cut-margin -o -")
# A document and a picture large enough for the readers' threaded fast paths, written by the
# x86-64 build: both builds must read them alike.
"$x86_cli" new resize=1500,1200 random=40 topology=KLEINLR evolve=3 -o "$cmp_dir/soup.tsl" </dev/null
"$x86_cli" "$cmp_dir/soup.tsl" --export --life '#' --space ' ' -o "$cmp_dir/soup.txt" </dev/null
cases+=("$cmp_dir/soup.tsl evolve=2 --info -o -" "$cmp_dir/soup.tsl turn-left --export -o -"
    "--import 3,0 $cmp_dir/soup.txt --life # evolve=1 --info -o -")
# Each case runs on both builds; TESSAREL_JOBS cases at a time, compared once all have run.
run_case() {
    local n=$1
    shift
    local run=(env --default-signal=INT,QUIT)
    { "${run[@]}" "$x86_cli" "$@" 2>&1; echo "exit $?"; } >"$cmp_dir/$n.x86" </dev/null || true
    { "${run[@]}" "${qemu[@]}" "$arm_cli" "$@" 2>&1; echo "exit $?"; } >"$cmp_dir/$n.arm64" </dev/null || true
}
n=0
running=0
for c in "${cases[@]}"; do
    n=$((n + 1))
    read -r -a args <<<"$c"
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_case "$n" "${args[@]}" &
    running=$((running + 1))
done
wait
n=0
differ=0
for c in "${cases[@]}"; do
    n=$((n + 1))
    if ! cmp -s "$cmp_dir/$n.x86" "$cmp_dir/$n.arm64"; then
        echo "differs: tessarel-cli $c (see $cmp_dir/$n.x86 and $cmp_dir/$n.arm64)"
        differ=$((differ + 1))
    fi
done
[ "$differ" -eq 0 ] || fail "$differ of $n tessarel-cli runs differ between ARM64 and x86-64"
echo "all $n tessarel-cli runs give the same bytes on ARM64 and x86-64"
