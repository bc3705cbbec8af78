// What watching a run costs: one generation with its census (births, deaths, hash) against the
// plain generation, on the automatic settings; and a soup run until it has settled.
#include "BenchSupport.h"

#include "EvolveSettled.h"
#include "GridCensus.h"
#include "RandomGrid.h"
#include "StepConfig.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kCensusSizes[] = { 4096, 16384 };
constexpr int kSettleSize = 4096;
constexpr std::int64_t kSettleLimit = 200000;

void Automatic()
{
    SetStepPath(StepPath::Auto);
    SetStepThreads(0);
    SetStepBlockDepth(0);
    SetStepSparse(StepSparse::Auto);
}

// The counted step is one dense pass; so is the plain step it is measured against. (A counted
// step leaves the sparse step nothing known, so on automatic settings the plain step after it
// would compute every tile one by one.)
void DenseAutomatic()
{
    Automatic();
    SetStepSparse(StepSparse::Off);
}

} // namespace

void RegisterRunInsightBenchmarks()
{
    for (const int size : kCensusSizes) {
        if (Options().quick && size > 4096)
            continue;
        const double cells = static_cast<double>(size) * size;
        const std::string s = std::to_string(size);
        AddBench(
            "insight/step/" + s, cells, "cells", [size] { SoupGrid(size).Evolve(1); },
            [size] {
                SoupGrid(size);
                DenseAutomatic();
            });
        AddBench(
            "insight/step+census/" + s, cells, "cells",
            [size] {
                static GridCensus census;
                census = SoupGrid(size).EvolveCounted(census);
                benchmark::DoNotOptimize(census);
            },
            [size] {
                SoupGrid(size);
                DenseAutomatic();
            });
    }
    // The two side by side, alternating which goes first, so that the load of a shared machine
    // falls on both alike: the target is read from these.
    for (const int size : kCensusSizes) {
        if (Options().quick && size > 4096)
            continue;
        const std::string name = "insight/step-vs-counted/" + std::to_string(size);
        benchmark::RegisterBenchmark(name.c_str(),
            [size](benchmark::State& state) {
                CCellGrid& grid = SoupGrid(size);
                DenseAutomatic();
                GridCensus census = TakeCensus(grid);
                double plain = 0;
                double counted = 0;
                bool plainFirst = true;
                using Clock = std::chrono::steady_clock;
                for (auto _ : state) {
                    double both = 0;
                    for (int k = 0; k < 2; ++k) {
                        const auto start = Clock::now();
                        if (plainFirst == (k == 0))
                            grid.Evolve(1);
                        else
                            census = grid.EvolveCounted(census);
                        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                        (plainFirst == (k == 0) ? plain : counted) += seconds;
                        both += seconds;
                    }
                    // A plain step leaves the census behind by a generation.
                    census = TakeCensus(grid);
                    plainFirst = !plainFirst;
                    state.SetIterationTime(both);
                }
                state.counters["extra%"] = 100 * (counted / plain - 1);
            })
            ->UseManualTime()
            ->MinTime(1.0);
    }
    // A plain-edged 30 % soup of Newborn cells, B3/S23, run until it is empty, still or periodic:
    // every generation is stepped, counted and fed to the detector. Reports the generations.
    benchmark::RegisterBenchmark("insight/settle/4096",
        [](benchmark::State& state) {
            Automatic();
            std::mt19937 rng(4096);
            RandomGridParams params = ShapeParams(kSettleSize, kSettleSize, Plain);
            params.randomRule = false;
            params.mix = CellMix { 30, 0, 0, 0 };
            for (auto _ : state) {
                state.PauseTiming();
                auto grid = MakeRandomGrid(rng, params);
                grid->SetGeneration(0);
                state.ResumeTiming();
                SettledRunOptions options;
                options.untilSettled = true;
                const SettledRun run = EvolveSettled(*grid, kSettleLimit, options);
                state.counters["generations"] = static_cast<double>(run.done);
                state.counters["settled"] = run.settlement.kind == SettledKind::No ? 0 : 1;
            }
        })
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
}

bool ReportRunInsightTargets()
{
    bool all = true;
    for (const int size : kCensusSizes) {
        const std::string name = "insight/step-vs-counted/" + std::to_string(size);
        const double plain = MeasuredRate("insight/step/" + std::to_string(size));
        const double counted = MeasuredRate("insight/step+census/" + std::to_string(size));
        if (plain > 0 && counted > 0)
            std::printf("  (info)  apart, at %d^2: the counted step %+.1f%% over the plain one\n", size,
                100 * (plain / counted - 1));
        if (const double percent = MeasuredCounter(name, "extra%")) {
            const Measured extra { percent, percent, percent };
            all &= Target("a generation with births, deaths and hash at " + std::to_string(size)
                    + "², over the plain one",
                extra, "%+.1f%%", Goal::AtMost, 10.0);
        }
    }
    if (const double generations = MeasuredCounter("insight/settle/4096", "generations"))
        std::printf(
            "  (info)  a 4096^2 30%% soup on plain edges settled after %.0f generations\n", generations);
    return all;
}
