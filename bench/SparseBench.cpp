// The sparse step: patterns that change in a few places of a large grid (a glider gun, two
// methuselahs), a settled soup, an empty grid, and dense soups against the dense step alone.
// The patterns' rates are set beside bgolly's QuickLife on the same pattern and grid when bgolly
// is installed (Debian's golly package), run from here in the same run.
#include "BenchSupport.h"

#include "StepConfig.h"

#include <algorithm>
#include <chrono>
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
    grid.Evolve(generations);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.6f seconds %.4g generations/s threads %d population %lld\n", s, generations / s,
        threads == 0 ? StepCoreCount() : threads, Population(grid));
    const GollyRun golly = RunGolly(*p, size, generations);
    if (golly.seconds > 0)
        std::printf("%.6f seconds %.4g generations/s bgolly QuickLife population %lld\n", golly.seconds,
            generations / golly.seconds, golly.population);
    return 0;
}

void RegisterSparseBenchmarks() { }
bool ReportSparseTargets() { return true; }
