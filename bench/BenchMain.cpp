// tessarel_bench: the performance targets of the step, the transforms, the files and the paint.
//
//   tessarel_bench [--quick] [--load] [--table FILE] [Google Benchmark flags, e.g. --benchmark_repetitions=3]
//       runs the benchmarks, then prints every target as MET or MISSED and the Markdown table of
//       the run (the machine, its load, the date; each figure's median and spread), also into
//       FILE with --table; --quick leaves out the 16384^2 grids; --load runs them beside a
//       second process that keeps every core busy (MachineLoad.h), and adds the targets of the
//       step on a loaded machine.
//   tessarel_bench --soup W H GENERATIONS THREADS [DEPTH]
//       times Evolve(GENERATIONS) of a W x H 50% soup (Torus, B3/S23) and prints the seconds
//       and cell updates per second (used by compare_golly.sh); THREADS and DEPTH 0: automatic.
//   tessarel_bench --pattern NAME SIZE GENERATIONS THREADS
//       runs a pattern (gun, rpentomino, acorn) in a SIZE x SIZE plain grid, and bgolly's
//       QuickLife on the same when installed.
//   tessarel_bench --soup-rle W H FILE
//       writes the same kind of soup as an RLE pattern for bgolly.
#include "BenchSupport.h"
#include "MachineLoad.h"

#include "StepConfig.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                RecordRun(run.run_name.function_name, run.real_accumulated_time,
                    static_cast<double>(run.iterations));
                for (const auto& [counter, value] : run.counters)
                    RecordCounter(run.run_name.function_name, counter, value.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

int RunSoup(int w, int h, int generations, int threads, int depth)
{
    SetStepThreads(threads);
    SetStepBlockDepth(depth);
    CCellGrid& grid = SoupGrid(w);
    if (h != w) {
        grid.Resize(w, h);
        grid.FillRandom(50);
        grid.ReverseLR();
        grid.ReverseLR();
    }
    const auto t0 = std::chrono::steady_clock::now();
    grid.Evolve(generations);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long long population = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            population += grid.GetCell(x, y) != Empty;
    std::printf("%.6f seconds %.4g cells/s threads %d path %s population %lld\n", s,
        static_cast<double>(w) * h * generations / s, threads == 0 ? StepCoreCount() : threads,
        StepPathName(CurrentStepPath()), population);
    return 0;
}

// The soup in RLE: b dead, o alive, $ end of row, ! end.
int WriteSoupRle(int w, int h, const char* path)
{
    std::FILE* f = std::fopen(path, "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    CCellGrid& grid = SoupGrid(w);
    // Golly's bounded grids are centred on the origin; the position puts the soup inside.
    std::fprintf(f, "#CXRLE Pos=%d,%d\n", -(w / 2), -(h / 2));
    std::fprintf(f, "x = %d, y = %d, rule = B3/S23\n", w, h);
    int column = 0;
    auto put = [&](int count, char c) {
        char run[16];
        const int n = count > 1 ? std::snprintf(run, sizeof run, "%d%c", count, c)
                                : std::snprintf(run, sizeof run, "%c", c);
        if (column + n > 70) {
            std::fputc('\n', f);
            column = 0;
        }
        std::fputs(run, f);
        column += n;
    };
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const bool live = grid.GetCell(x, y) != Empty;
            int n = 1;
            while (x + n < w && (grid.GetCell(x + n, y) != Empty) == live)
                ++n;
            if (live || x + n < w)
                put(n, live ? 'o' : 'b');
            x += n;
        }
        put(1, y + 1 < h ? '$' : '!');
    }
    std::fputc('\n', f);
    return std::fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "--soup") == 0)
        return RunSoup(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
            argc == 7 ? std::atoi(argv[6]) : 0);
    if (argc == 6 && std::strcmp(argv[1], "--pattern") == 0)
        return RunPattern(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc == 5 && std::strcmp(argv[1], "--soup-rle") == 0)
        return WriteSoupRle(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);

    std::vector<char*> args;
    const char* tablePath = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            Options().quick = true;
        else if (std::strcmp(argv[i], "--load") == 0)
            Options().load = true;
        else if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc)
            tablePath = argv[++i];
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;

    RegisterStepBenchmarks();
    RegisterRunInsightBenchmarks();
    RegisterSparseBenchmarks();
    RegisterTransformBenchmarks();
    RegisterFileBenchmarks();
    RegisterPatternBenchmarks();
    RegisterMacrocellBenchmarks();
    RegisterPaintBenchmarks();
    RegisterUndoBenchmarks();
    const double loadBefore = LoadAverage();
    if (Options().load && !StartMachineLoad())
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The figures are taken; bgolly's runs beside them in the summary go without the load.
    StopMachineLoad();

    std::printf("\nTargets (%d cores, step path %s):\n", StepCoreCount(), StepPathName(CurrentStepPath()));
    bool all = ReportStepTargets();
    all &= ReportRunInsightTargets();
    all &= ReportSparseTargets();
    all &= ReportTransformTargets();
    all &= ReportFileTargets();
    all &= ReportPatternTargets();
    all &= ReportMacrocellTargets();
    all &= ReportPaintTargets();
    all &= ReportUndoTargets();
    std::printf("%s\n\n", all ? "Every target measured in this run was met." : "Some targets were missed.");
    PrintTable(stdout, loadBefore);
    std::fflush(stdout);
    if (tablePath) {
        std::FILE* f = std::fopen(tablePath, "w");
        if (!f) {
            std::fprintf(stderr, "tessarel_bench: cannot write %s: %s\n", tablePath, std::strerror(errno));
            return 1;
        }
        PrintTable(f, loadBefore);
        if (std::fclose(f) != 0) {
            std::fprintf(stderr, "tessarel_bench: cannot write %s: %s\n", tablePath, std::strerror(errno));
            return 1;
        }
    }
    return 0;
}
