#!/usr/bin/env bash
# Installs what is missing, then builds and tests Tessarel three ways (four with an ARM64 cross
# compiler), stopping at the first stage that fails:
#   1. build/       the normal build (RelWithDebInfo) and every ctest test;
#   2. build-asan/  the same code with AddressSanitizer, UndefinedBehaviorSanitizer and
#                   LeakSanitizer (benchmarks off), every ctest test, the Qt ones offscreen;
#                   any sanitizer report fails its test;
#   3. build-fuzz/  clang + libFuzzer (UI, tests and benchmarks off): each fuzz target runs for
#                   FUZZ_SECONDS (default 30) from its seed corpus in fuzz/corpus/<target>/,
#                   then replays that corpus once more; up to TESSAREL_JOBS targets (at most
#                   four) side by side;
#   4. build-aarch64/  only when aarch64-linux-gnu-g++ and qemu-aarch64 are present: the headless
#                   part cross-built for ARM64, its engine and file tests under qemu, and
#                   tessarel-cli's outputs compared byte for byte with build/'s
#                   (scripts/check-aarch64.sh; about four minutes on two cores).
# Environment: TESSAREL_JOBS (parallel jobs, default: all cores), FUZZ_SECONDS,
#              TESSAREL_AARCH64=0 to leave out stage 4.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${TESSAREL_JOBS:-$(nproc 2>/dev/null || echo 2)}
fuzz_seconds=${FUZZ_SECONDS:-30}
started=$SECONDS

stage() { echo; echo "== $* ($((SECONDS - started)) s so far)"; }
fail() { echo "test.sh: FAILED: $*" >&2; exit 1; }

stage "setup"
bash scripts/setup.sh

stage "1/4 normal build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || fail "configure build/"
cmake --build build --parallel "$jobs" || fail "build build/"

stage "1/4 tests (build/)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$jobs" \
    || fail "tests in build/"

stage "2/4 sanitizer build (build-asan/: ASan, UBSan, LSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAREL_SANITIZE=ON \
    -DTESSAREL_BENCH=OFF >/dev/null || fail "configure build-asan/"
cmake --build build-asan --parallel "$jobs" || fail "build build-asan/"

stage "2/4 tests under the sanitizers (build-asan/)"
# Leaks inside system libraries that Qt loads (fontconfig and the like) are listed in
# fuzz/lsan.supp; nothing of ours may be suppressed there.
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure --parallel "$jobs" \
    || fail "tests in build-asan/"

stage "3/4 fuzz build (build-fuzz/: clang, libFuzzer)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSAREL_FUZZ=ON -DTESSAREL_UI=OFF -DTESSAREL_TESTS=OFF -DTESSAREL_BENCH=OFF >/dev/null \
    || fail "configure build-fuzz/"
cmake --build build-fuzz --parallel "$jobs" || fail "build build-fuzz/"

# fuzz/CMakeLists.txt lists the targets it built, one "name<TAB>binary<TAB>corpus" a line.
targets=build-fuzz/fuzz/fuzz_targets.txt
[ -s "$targets" ] || fail "no fuzz targets were built"
# Each target runs on one core: up to TESSAREL_JOBS of them side by side (at most four, each may
# take up to 4 GB), their reports printed in the list's order once all are done.
fuzz_one() {
    local name=$1 binary=$2 corpus=$3
    # New inputs go to build-fuzz/corpus/<name>; the seeds in the repo are only read.
    local work="build-fuzz/corpus/$name"
    mkdir -p "$work" "build-fuzz/crashes/$name"
    rm -f "build-fuzz/$name.failed"
    if ! "$binary" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$name/" \
        "$work" "$corpus" </dev/null 2>"build-fuzz/$name.log"; then
        echo "build-fuzz/$name.log fuzz target $name" >"build-fuzz/$name.failed"
        return
    fi
    "$binary" -runs=0 "$corpus" </dev/null 2>"build-fuzz/$name.replay.log" \
        || echo "build-fuzz/$name.replay.log seed replay of $name" >"build-fuzz/$name.failed"
}
fuzz_jobs=$((jobs < 4 ? jobs : 4))
stage "3/4 fuzzing each target for ${fuzz_seconds} s, $fuzz_jobs at a time"
running=0
while IFS=$'\t' read -r name binary corpus; do
    if [ "$running" -ge "$fuzz_jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$name" "$binary" "$corpus" &
    running=$((running + 1))
done <"$targets"
wait
while IFS=$'\t' read -r name binary corpus; do
    echo "-- $name"
    if [ -f "build-fuzz/$name.failed" ]; then
        # The file holds the log to show, then what failed.
        read -r log what <"build-fuzz/$name.failed"
        tail -n 60 "$log"
        fail "$what (see $log)"
    fi
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "build-fuzz/$name.log" || true
    echo "seed corpus replayed"
done <"$targets"

if [ "${TESSAREL_AARCH64:-1}" != 0 ] && command -v aarch64-linux-gnu-g++ >/dev/null \
    && command -v qemu-aarch64 >/dev/null; then
    stage "4/4 ARM64 cross build under qemu (build-aarch64/)"
    TESSAREL_JOBS="$jobs" bash scripts/check-aarch64.sh build/cli/tessarel-cli || fail "ARM64 check"
else
    stage "4/4 ARM64 check left out (needs g++-aarch64-linux-gnu and qemu-user)"
fi

stage "all stages passed in $((SECONDS - started)) s"
