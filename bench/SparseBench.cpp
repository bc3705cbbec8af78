// The sparse step: patterns that change in a few places of a large grid (a glider gun, two
// methuselahs), a settled soup, an empty grid, and dense soups against the dense step alone.
// The patterns' rates are set beside bgolly's QuickLife on the same pattern and grid when bgolly
// is installed (Debian's golly package), run from here in the same run.
#include "BenchSupport.h"

#include "StepConfig.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Patterns drawn as text, 'O' live: written here cell by cell.
const char* const kGun[] = {
    "........................O...........",
    "......................O.O...........",
    "............OO......OO............OO",
    "...........O...O....OO............OO",
    "OO........O.....O...OO..............",
    "OO........O...O.OO....O.O...........",
    "..........O.....O.......O...........",
    "...........O...O....................",
    "............OO......................",
};
const char* const kRPentomino[] = { ".OO", "OO.", ".O." };
const char* const kAcorn[] = { ".O.....", "...O...", "OO..OOO" };

struct Pattern {
    const char* name;
    const char* const* rows;
    int height;
};

const Pattern kPatterns[] = {
    { "gun", kGun, 9 },
    { "rpentomino", kRPentomino, 3 },
    { "acorn", kAcorn, 3 },
};

const Pattern* FindPattern(const std::string& name)
{
    for (const Pattern& p : kPatterns)
        if (name == p.name)
            return &p;
    return nullptr;
}

// The pattern's top left corner in a size x size grid: the middle for the methuselahs, which
// grow every way; the gun shoots its gliders towards the bottom right, so it sits a quarter in.
std::pair<int, int> Origin(const Pattern& p, int size)
{
    const int at = std::strcmp(p.name, "gun") == 0 ? size / 4 : size / 2;
    return { at, at };
}

// Clears the grid (Plain, B3/S23, size x size) and places the pattern.
void PlacePattern(CCellGrid& grid, const Pattern& p, int size)
{
    if (grid.m_width != size || grid.m_height != size)
        grid.Resize(size, size);
    grid.Clear();
    grid.m_topology = Plain;
    const auto [x0, y0] = Origin(p, size);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; p.rows[y][x]; ++x)
            if (p.rows[y][x] == 'O')
                grid.SetCell(x0 + x, y0 + y, Newborn);
}

long long Population(const CCellGrid& grid)
{
    long long n = 0;
    for (int x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* c = grid.Column(x);
        for (int y = 0; y < grid.m_height; ++y)
            n += c[y] != Empty;
    }
    return n;
}

// In RLE, with golly's bounded grid centred on the origin.
bool WriteRle(const Pattern& p, int size, const char* path)
{
    std::FILE* f = std::fopen(path, "w");
    if (!f)
        return false;
    const auto [x0, y0] = Origin(p, size);
    std::fprintf(f, "#CXRLE Pos=%d,%d\n", x0 - size / 2, y0 - size / 2);
    int width = 0;
    for (int y = 0; y < p.height; ++y)
        width = std::max(width, static_cast<int>(std::strlen(p.rows[y])));
    std::fprintf(f, "x = %d, y = %d, rule = B3/S23\n", width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; p.rows[y][x]; ++x)
            std::fputc(p.rows[y][x] == 'O' ? 'o' : 'b', f);
        std::fputc(y + 1 < p.height ? '$' : '!', f);
    }
    std::fputc('\n', f);
    return std::fclose(f) == 0;
}

struct GollyRun {
    double seconds = 0;
    long long population = -1;
};

// bgolly's QuickLife on the same pattern in the same bounded grid, or nothing when bgolly is
// missing.
GollyRun RunGolly(const Pattern& p, int size, int generations)
{
    GollyRun run;
    if (std::system("command -v bgolly >/dev/null 2>&1") != 0)
        return run;
    char path[] = "/tmp/tessarel-sparse-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return run;
    close(fd);
    if (WriteRle(p, size, path)) {
        const std::string cmd = "bgolly -a QuickLife -m " + std::to_string(generations) + " -r B3/S23:P"
            + std::to_string(size) + "," + std::to_string(size) + " -i " + std::to_string(generations)
            + " -b " + path + " 2>&1";
        if (std::FILE* out = popen(cmd.c_str(), "r")) {
            // "-b" stamps "SECONDS GENERATION" and "SECONDS pop POPULATION" lines.
            char line[512];
            double t0 = -1;
            double t1 = 0;
            while (std::fgets(line, sizeof line, out)) {
                // Large numbers come with thousands separators.
                *std::remove(line, line + std::strlen(line), ',') = '\0';
                double t = 0;
                long long n = 0;
                char word[8] = "";
                if (std::sscanf(line, "%lf pop %lld", &t, &n) == 2) {
                    run.population = n;
                } else if (std::sscanf(line, "%lf %lld%7s", &t, &n, word) == 2) {
                    if (n == 0)
                        t0 = t;
                    t1 = t;
                }
            }
            pclose(out);
            if (t0 >= 0)
                run.seconds = t1 - t0;
        }
    }
    std::remove(path);
    return run;
}

} // namespace

int RunPattern(const char* name, int size, int generations, int threads)
{
    const Pattern* p = FindPattern(name);
    if (!p) {
        std::fprintf(stderr, "unknown pattern %s (gun, rpentomino, acorn)\n", name);
        return 1;
    }
    SetStepThreads(threads);
    CCellGrid grid;
    PlacePattern(grid, *p, size);
    const auto t0 = std::chrono::steady_clock::now();
    std::int64_t tiles = 0;
    if (std::getenv("TESSAREL_TILES")) {
        for (int g = 0; g < generations; ++g) {
            grid.Evolve(1);
            tiles += grid.Activity().ComputedTiles();
        }
    } else {
        grid.Evolve(generations);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (tiles)
        std::printf("%.1f tiles a generation\n", static_cast<double>(tiles) / generations);
    std::printf("%.6f seconds %.4g generations/s threads %d population %lld\n", s, generations / s,
        threads == 0 ? StepCoreCount() : threads, Population(grid));
    const GollyRun golly = RunGolly(*p, size, generations);
    if (golly.seconds > 0)
        std::printf("%.6f seconds %.4g generations/s bgolly QuickLife population %lld\n", golly.seconds,
            generations / golly.seconds, golly.population);
    return 0;
}

namespace {

struct PatternRun {
    const char* pattern;
    int size;
    int generations;
};

const PatternRun kPatternRuns[] = {
    { "gun", 16384, 10000 },
    { "rpentomino", 32000, 5000 },
    { "acorn", 32000, 5000 },
};

constexpr int kSettledFrom = 10000;
constexpr int kSettledGenerations = 10000;
constexpr int kSettledSize = 4096;

std::string ThreadName(int threads) { return threads == 0 ? "tall" : "t" + std::to_string(threads); }

std::string PatternName(const PatternRun& run, int threads)
{
    return std::string("sparse/") + run.pattern + "/" + std::to_string(run.size) + "/" + ThreadName(threads);
}

std::string DenseName(bool sparse, int size, int generations)
{
    return std::string("dense/") + (sparse ? "auto/" : "off/") + std::to_string(size) + "/"
        + std::to_string(generations);
}

std::string AlternatedName(int size, int generations)
{
    return "dense/alternated/" + std::to_string(size) + "/" + std::to_string(generations);
}

// The grid the benchmarks here work on, kept between them; and a copy of the start of a run.
CCellGrid& WorkGrid()
{
    static CCellGrid grid;
    return grid;
}
struct Start {
    int size = 0;
    int from = -1;
    std::vector<std::uint8_t> cells;
};
Start& Saved()
{
    static Start start;
    return start;
}

// The 50% torus soup of that size at generation `from`, saved once.
void SaveSoup(int size, int from)
{
    Start& s = Saved();
    if (s.size == size && s.from == from)
        return;
    SetStepSparse(StepSparse::Auto);
    SetStepThreads(0);
    SetStepBlockDepth(0);
    CCellGrid& soup = SoupGrid(size);
    if (from > 0)
        soup.Evolve(from);
    s.cells.resize(static_cast<std::size_t>(size) * size);
    for (int x = 0; x < size; ++x)
        std::memcpy(s.cells.data() + static_cast<std::size_t>(x) * size, std::as_const(soup).Column(x),
            static_cast<std::size_t>(size));
    DropSoupGrid();
    s.size = size;
    s.from = from;
}

// The saved soup into the work grid, through the writable columns as the files write them.
void RestoreSoup()
{
    const Start& s = Saved();
    CCellGrid& grid = WorkGrid();
    if (grid.m_width != s.size || grid.m_height != s.size)
        grid.Resize(s.size, s.size);
    grid.m_topology = Torus;
    for (int x = 0; x < s.size; ++x)
        std::memcpy(grid.Column(x), s.cells.data() + static_cast<std::size_t>(x) * s.size,
            static_cast<std::size_t>(s.size));
    grid.m_generation = s.from;
}

void Configure(StepSparse sparse, int threads)
{
    SetStepSparse(sparse);
    SetStepThreads(threads);
    SetStepBlockDepth(0);
    SetStepPath(StepPath::Auto);
}

} // namespace

void RegisterSparseBenchmarks()
{
    for (const PatternRun& run : kPatternRuns) {
        for (const int threads : { 1, 0 }) {
            AddBench(
                PatternName(run, threads), run.generations, "generations",
                [run] { WorkGrid().Evolve(run.generations); },
                [threads] {
                    DropSoupGrid();
                    Configure(StepSparse::Auto, threads);
                },
                [run] { PlacePattern(WorkGrid(), *FindPattern(run.pattern), run.size); });
        }
    }
    AddBench(
        "sparse/empty/32000", 1, "generations", [] { WorkGrid().Evolve(1); },
        [] {
            DropSoupGrid();
            Configure(StepSparse::Auto, 0);
            WorkGrid().Resize(32000, 32000);
            WorkGrid().m_topology = Plain;
            WorkGrid().Clear();
            WorkGrid().Evolve(1);
        });
    for (const bool sparse : { true, false }) {
        const std::string name
            = std::string("settled/") + (sparse ? "auto/" : "off/") + std::to_string(kSettledSize);
        AddBench(
            name, kSettledGenerations, "generations", [] { WorkGrid().Evolve(kSettledGenerations); },
            [sparse] {
                SaveSoup(kSettledSize, kSettledFrom);
                Configure(sparse ? StepSparse::Auto : StepSparse::Off, 0);
            },
            RestoreSoup);
    }
    for (const int size : StepSizes()) {
        if (size < 1024)
            continue;
        for (const int generations : { 100, 1000 }) {
            for (const bool sparse : { true, false }) {
                AddBench(
                    DenseName(sparse, size, generations), static_cast<double>(size) * size * generations,
                    "cells", [generations] { WorkGrid().Evolve(generations); },
                    [size, sparse] {
                        SaveSoup(size, 0);
                        Configure(sparse ? StepSparse::Auto : StepSparse::Off, 0);
                    },
                    RestoreSoup);
            }
            // Both steps on the same soup by turns, each iteration one run of each, the first
            // of them taking turns: a shared machine's minutes of slower memory or busier cores
            // then fall on both alike, where the rows above measure them minutes apart.
            const std::string name = AlternatedName(size, generations);
            benchmark::RegisterBenchmark(name.c_str(),
                [size, generations](benchmark::State& state) {
                    SaveSoup(size, 0);
                    double seconds[2] = { 0, 0 };
                    bool autoFirst = true;
                    for (auto _ : state) {
                        double both = 0;
                        for (int k = 0; k < 2; ++k) {
                            const bool sparse = autoFirst == (k == 0);
                            Configure(sparse ? StepSparse::Auto : StepSparse::Off, 0);
                            RestoreSoup();
                            const auto t0 = std::chrono::steady_clock::now();
                            WorkGrid().Evolve(generations);
                            const double s
                                = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
                                      .count();
                            seconds[sparse ? 0 : 1] += s;
                            both += s;
                        }
                        autoFirst = !autoFirst;
                        state.SetIterationTime(both);
                    }
                    // The automatic step's speed as a share of the dense step's.
                    state.counters["auto%"] = 100 * seconds[1] / seconds[0];
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.6);
        }
    }
}

bool ReportSparseTargets()
{
    bool all = true;
    char line[256];
    for (const PatternRun& run : kPatternRuns) {
        const double all_ = MeasuredRate(PatternName(run, 0));
        const double one = MeasuredRate(PatternName(run, 1));
        if (all_ <= 0)
            continue;
        const GollyRun golly = RunGolly(*FindPattern(run.pattern), run.size, run.generations);
        if (golly.seconds <= 0) {
            std::printf("  (info)  %s in %d^2: %.4g generations/s on all cores (bgolly missing)\n",
                run.pattern, run.size, all_);
            continue;
        }
        // The populations of both at the end, for the same pattern.
        CCellGrid grid;
        Configure(StepSparse::Auto, 0);
        PlacePattern(grid, *FindPattern(run.pattern), run.size);
        std::int64_t tiles = 0;
        for (int g = 0; g < run.generations; ++g) {
            grid.Evolve(1);
            tiles += grid.Activity().ComputedTiles();
        }
        const long long population = Population(grid);
        const double quick = run.generations / golly.seconds;
        const bool gun = std::strcmp(run.pattern, "gun") == 0;
        const double target = gun ? 2.0 : 1.0;
        std::snprintf(line, sizeof line,
            "all cores, %s in %d^2 plain, %d generations: %.2fx bgolly QuickLife (%.3g vs %.3g gen/s; target "
            "%.0fx)",
            run.pattern, run.size, run.generations, all_ / quick, all_, quick, target);
        all &= Target(all_ >= target * quick && population == golly.population, line);
        if (gun && one > 0) {
            std::snprintf(line, sizeof line,
                "one core, gun in %d^2 plain: %.2fx bgolly QuickLife (target 0.5x)", run.size, one / quick);
            all &= Target(one >= 0.5 * quick, line);
        }
        const double perGeneration = static_cast<double>(tiles) / run.generations;
        std::printf(
            "  (info)  %s: %.1f tiles a generation, %.2f us a tile on one core; final population %lld, "
            "bgolly's %lld\n",
            run.pattern, perGeneration, one > 0 ? 1e6 / one / perGeneration : 0.0, population,
            golly.population);
    }
    const std::string settled = std::to_string(kSettledSize);
    const double sparse = MeasuredRate("settled/auto/" + settled);
    const double dense = MeasuredRate("settled/off/" + settled);
    if (sparse > 0 && dense > 0) {
        std::snprintf(line, sizeof line,
            "all cores, %s^2 torus soup from generation %d to %d: %.1fx the dense step (target 5x)",
            settled.c_str(), kSettledFrom, kSettledFrom + kSettledGenerations, sparse / dense);
        all &= Target(sparse >= 5 * dense, line);
    }
    if (const double empty = MeasuredRate("sparse/empty/32000")) {
        std::snprintf(line, sizeof line,
            "one generation of an empty 32000^2 grid: %.3f ms (target under 1 ms)", 1e3 / empty);
        all &= Target(1e3 / empty < 1.0, line);
    }
    for (const int size : { 1024, 4096, 16384 }) {
        for (const int generations : { 100, 1000 }) {
            const double a = MeasuredRate(DenseName(true, size, generations));
            const double b = MeasuredRate(DenseName(false, size, generations));
            if (a <= 0 || b <= 0)
                continue;
            // Judged on the runs by turns where they ran; the rows apart are shown beside.
            const double alternated = MeasuredCounter(AlternatedName(size, generations), "auto%");
            const double percent = alternated > 0 ? alternated : 100 * a / b;
            std::snprintf(line, sizeof line,
                "all cores, %d^2 50%% soup, %d generations: %.0f%% of the dense step alone%s (%.0f%% in "
                "runs apart; %.3g cells/s; target 95%%)",
                size, generations, percent, alternated > 0 ? ", by turns" : "", 100 * a / b, a);
            all &= Target(percent >= 95, line);
            // One cell update moves a byte in and a byte out, as a copy of the buffer does.
            const std::string s = std::to_string(size);
            if (const Measured bound = RateRatio(DenseName(true, size, generations), "copy/tall/" + s))
                Info("all cores, " + s + "² soup, " + std::to_string(generations)
                        + " generations, automatic, % of the copy bound",
                    Scaled(bound, 100), "%.0f%%");
        }
    }
    return all;
}
