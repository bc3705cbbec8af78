// The step: the reference against every path and thread count, blocked passes, and the copy
// bandwidth of the same buffer as the yardstick for the large grids.
#include "BenchSupport.h"

#include "CThreadPool.h"
#include "ReferenceStep.h"
#include "StepConfig.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlockedGenerations = 8;
constexpr StepPath kPaths[] = { StepPath::Plain, StepPath::Ssse3, StepPath::Avx2 };

std::string ThreadName(int threads) { return threads == 0 ? "tall" : "t" + std::to_string(threads); }

double Cells(int size) { return static_cast<double>(size) * size; }

// The dense step alone: a soup stepped over many iterations settles, and the sparse step would
// measure that instead (bench/SparseBench.cpp compares the two).
void Configure(StepPath path, int threads, int depth)
{
    SetStepSparse(StepSparse::Off);
    SetStepPath(path);
    SetStepThreads(threads);
    SetStepBlockDepth(depth);
}

// Two buffers the size of a grid's cell buffer, touched once so that the copy measures the
// memory and not the page faults.
struct CopyBuffers {
    std::vector<std::uint8_t> src;
    std::vector<std::uint8_t> dst;
};
CopyBuffers& Buffers(std::size_t bytes)
{
    static CopyBuffers b;
    if (b.src.size() != bytes) {
        b.src.assign(bytes, 1);
        b.dst.assign(bytes, 0);
    }
    return b;
}

void ParallelCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, int threads)
{
    auto job = [&](int t) {
        const std::size_t a = bytes * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
        const std::size_t b = bytes * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
        std::memcpy(dst + a, src + a, b - a);
    };
    CThreadPool::Shared().Run(threads, job);
}

int Resolve(int threads) { return threads == 0 ? StepCoreCount() : threads; }

} // namespace

void RegisterStepBenchmarks()
{
    // 512^2, which the automatic setting steps on one thread as it does 256^2: two threads
    // forced onto either should still not be slower.
    for (const int threads : { 1, 2 }) {
        constexpr int kSize = 512;
        AddBench(
            "step/avx2/" + ThreadName(threads) + "/" + std::to_string(kSize), Cells(kSize), "cells",
            [] { SoupGrid(kSize).Evolve(1); },
            [threads] {
                SoupGrid(kSize);
                Configure(StepPath::Avx2, threads, 1);
            });
    }
    for (const int size : StepSizes()) {
        // The soups are made in the untimed set-up.
        AddBench(
            "reference/" + std::to_string(size), Cells(size), "cells",
            [size] { ReferenceEvolve(SoupGrid(size), 1); }, [size] { SoupGrid(size); });
        // Walls outermost: a new soup of the largest size takes seconds to make.
        for (const bool walls : { false, true }) {
            for (const StepPath path : kPaths) {
                if (!StepPathAvailable(path))
                    continue;
                for (const int threads : { 1, 2, 0 }) {
                    const std::string name = std::string("step/") + StepPathName(path) + "/"
                        + ThreadName(threads) + "/" + std::to_string(size) + (walls ? "/walls" : "");
                    AddBench(
                        name, Cells(size), "cells", [size, walls] { SoupGrid(size, walls).Evolve(1); },
                        [=] {
                            SoupGrid(size, walls);
                            Configure(path, Resolve(threads), 1);
                        });
                }
            }
        }
        for (const int threads : { 1, 2, 0 }) {
            // The cells' bytes, ring included, without the padding of the columns.
            const std::size_t bytes = static_cast<std::size_t>(size + 2) * static_cast<std::size_t>(size + 2);
            AddBench(
                "copy/" + ThreadName(threads) + "/" + std::to_string(size), static_cast<double>(bytes),
                "bytes",
                [bytes, threads] {
                    CopyBuffers& b = Buffers(bytes);
                    ParallelCopy(b.dst.data(), b.src.data(), bytes, Resolve(threads));
                },
                [bytes] { Buffers(bytes); });
        }
        if (size < 1024)
            continue;
        for (const int threads : { 1, 2, 0 }) {
            for (const int depth : { 1, 0 }) {
                const std::string name = std::string(depth == 1 ? "evolve8-unblocked/" : "evolve8/") + "avx2/"
                    + ThreadName(threads) + "/" + std::to_string(size);
                AddBench(
                    name, kBlockedGenerations * Cells(size), "cells",
                    [size] { SoupGrid(size).Evolve(kBlockedGenerations); },
                    [=] {
                        SoupGrid(size);
                        Configure(StepPath::Avx2, Resolve(threads), depth);
                    });
            }
        }
    }
}

bool ReportStepTargets()
{
    bool all = true;
    const std::string tall = ThreadName(0);
    for (const int size : { 1024, 4096, 16384 }) {
        const std::string s = std::to_string(size);
        const std::string at = " at " + s + "²";
        if (const Measured ref = RateOf("reference/" + s))
            Info("reference step, one core" + at + ", cells/s", ref, "%.3g");
        if (const Measured avx = RateOf("step/avx2/t1/" + s))
            Info("AVX2, one core" + at + ", cells/s", avx, "%.3g");
        if (const Measured avx = RateRatio("step/avx2/t1/" + s, "reference/" + s))
            all &= Target("AVX2, one core" + at + ", × the reference", avx, "%.1f×", Goal::AtLeast, 60);
        if (const Measured ssse3 = RateRatio("step/ssse3/t1/" + s, "reference/" + s))
            all &= Target("SSSE3, one core" + at + ", × the reference", ssse3, "%.1f×", Goal::AtLeast, 30);
    }
    // Two cores against one where the step is bound by the cores: single generations of a grid
    // that stays in the caches, and blocked passes on the large grids. Single generations of
    // grids larger than the cache are bound by memory and get the copy-bound target below.
    if (const Measured two = RateRatio("step/avx2/t2/1024", "step/avx2/t1/1024"))
        all &= Target("two cores at 1024², one generation, × one core", two, "%.2f×", Goal::AtLeast, 1.8);
    // Forced onto grids the automatic setting gives one thread, two must still not be slower.
    for (const int size : { 256, 512 }) {
        const std::string s = std::to_string(size);
        if (const Measured two = RateRatio("step/avx2/t2/" + s, "step/avx2/t1/" + s))
            Info("two cores forced onto " + s + "², one generation, × one core", two, "%.2f×");
    }
    for (const int size : { 4096, 16384 }) {
        const std::string s = std::to_string(size);
        if (const Measured two = RateRatio("evolve8/avx2/t2/" + s, "evolve8/avx2/t1/" + s))
            all &= Target("two cores at " + s + "², Evolve(8), × one core", two, "%.2f×", Goal::AtLeast, 1.8);
        if (const Measured two = RateRatio("step/avx2/t2/" + s, "step/avx2/t1/" + s))
            Info("two cores at " + s + "², one generation (bound by memory), × one core", two, "%.2f×");
    }
    // One cell update moves one byte in and one out, as a copy of the buffer does.
    const std::string big = "16384";
    const std::string cores = "all " + std::to_string(StepCoreCount()) + " cores at 16384², ";
    if (const Measured single = RateRatio("step/avx2/" + tall + "/" + big, "copy/" + tall + "/" + big))
        all &= Target(
            cores + "one generation, % of the copy bound", Scaled(single, 100), "%.0f%%", Goal::AtLeast, 60);
    if (const Measured blocked = RateRatio("evolve8/avx2/" + tall + "/" + big, "copy/" + tall + "/" + big))
        all &= Target(
            cores + "Evolve(8), % of the copy bound", Scaled(blocked, 100), "%.0f%%", Goal::AtLeast, 150);
    // Beside a process that keeps every core busy, each thread of the step loses its core now
    // and then: a generation must wait no longer for it than the two threads' step takes.
    if (Options().load) {
        for (const int size : { 1024, 4096, 16384 }) {
            const std::string s = std::to_string(size);
            if (const Measured one = RateRatio("step/avx2/" + tall + "/" + s, "step/avx2/t2/" + s))
                all &= Target("loaded, all cores at " + s + "², one generation, × two cores", one, "%.2f×",
                    Goal::AtLeast, 1);
            if (const Measured eight = RateRatio("evolve8/avx2/" + tall + "/" + s, "evolve8/avx2/t2/" + s))
                all &= Target("loaded, all cores at " + s + "², Evolve(8), × two cores", eight, "%.2f×",
                    Goal::AtLeast, 1);
        }
    }
    return all;
}
