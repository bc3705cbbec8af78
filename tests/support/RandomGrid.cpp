/*
 * Builds grids from a caller's random generator and reports where two grids differ. MakeRandomGrid
 * settles size, topology, rule and generation before it fills the cells, because the cells need
 * the final size. All draws come from the one generator passed in, so adding, dropping or
 * reordering a draw changes every grid built after it from the same seed. The comparisons return
 * text, empty for equal grids, so a test can print the result as its failure message.
 */
#include "RandomGrid.h"

#include <cstdint>
#include <cstring>
#include <sstream>

namespace {

// Both ends are included, and lo must not exceed hi.
int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

} // namespace

RandomGridParams ShapeParams(int width, int height, int topology)
{
    RandomGridParams p;
    p.minWidth = p.maxWidth = width;
    p.minHeight = p.maxHeight = height;
    p.topology = topology;
    return p;
}

void RandomizeCells(CCellGrid& grid, std::mt19937& rng, const CellMix& mix)
{
    // One draw per cell mapped onto 0..99 by thresholds: cheap enough for benchmark-sized grids.
    CellState byPercent[100];
    // With the default mix, entries 0 to 19 become Newborn, 20 to 34 Survivor, 35 to 39 Wall, 40
    // to 42 WallLife and 43 to 99 Empty. Shares that add up to more than 100 are cut off in this
    // order, so the later states lose out.
    int p = 0;
    const auto put = [&](int share, CellState s) {
        for (int i = 0; i < share && p < 100; ++i)
            byPercent[p++] = s;
    };
    put(mix.newborn, Newborn);
    put(mix.survivor, Survivor);
    put(mix.wall, Wall);
    put(mix.wallLife, WallLife);
    while (p < 100)
        byPercent[p++] = Empty;

    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            grid.SetCell(x, y, byPercent[rng() % 100]);
}

void RandomizeRule(CCellGrid& grid, std::mt19937& rng)
{
    for (int n = 0; n <= 8; ++n) {
        grid.m_born[n] = static_cast<std::uint8_t>(rng() & 1);
        grid.m_survive[n] = static_cast<std::uint8_t>(rng() & 1);
    }
}

std::unique_ptr<CCellGrid> MakeRandomGrid(std::mt19937& rng, const RandomGridParams& params)
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(
        Uniform(rng, params.minWidth, params.maxWidth), Uniform(rng, params.minHeight, params.maxHeight));
    // A fixed topology takes no draw, so the rule, generation and cells then differ from those of
    // a random topology with the same seed.
    grid->m_topology
        = static_cast<Topology>(params.topology >= 0 ? params.topology : Uniform(rng, 0, kTopologyCount - 1));
    if (params.randomRule)
        RandomizeRule(*grid, rng);
    grid->SetGeneration(Uniform(rng, 0, 1000));
    RandomizeCells(*grid, rng, params.mix);
    return grid;
}

std::unique_ptr<CCellGrid> CopyGrid(const CCellGrid& grid)
{
    auto copy = grid.Clone();
    // Without this, GridDifference could report a density difference between a grid and its fresh
    // copy.
    copy->m_density = grid.m_density;
    return copy;
}

std::string CellDifference(const CCellGrid& expected, const CCellGrid& actual)
{
    std::ostringstream out;
    if (expected.m_width != actual.m_width || expected.m_height != actual.m_height) {
        out << "size: expected " << expected.m_width << " x " << expected.m_height << ", got "
            << actual.m_width << " x " << actual.m_height;
        return out.str();
    }
    for (int x = 0; x < expected.m_width; ++x) {
        const std::uint8_t* e = expected.Column(x);
        const std::uint8_t* a = actual.Column(x);
        // Equal columns are passed over whole; only the first differing one is searched cell by
        // cell.
        if (std::memcmp(e, a, static_cast<std::size_t>(expected.m_height)) == 0)
            continue;
        for (int y = 0; y < expected.m_height; ++y) {
            if (e[y] != a[y]) {
                out << "cell (" << x << ", " << y << "): expected " << int(e[y]) << ", got " << int(a[y]);
                return out.str();
            }
        }
    }
    return {};
}

// Only the first mismatch is reported, cells last. Comparing the density's bytes tells 0.0 from
// -0.0 and lets identical NaNs match.
std::string GridDifference(const CCellGrid& expected, const CCellGrid& actual)
{
    std::ostringstream out;
    if (expected.m_topology != actual.m_topology)
        out << "topology: expected " << expected.m_topology << ", got " << actual.m_topology;
    else if (RuleText(expected) != RuleText(actual))
        out << "rule: expected " << RuleText(expected) << ", got " << RuleText(actual);
    else if (expected.m_generation != actual.m_generation)
        out << "generation: expected " << expected.m_generation << ", got " << actual.m_generation;
    else if (std::memcmp(&expected.m_density, &actual.m_density, sizeof(double)) != 0)
        out << "density: expected " << expected.m_density << ", got " << actual.m_density;
    else
        return CellDifference(expected, actual);
    return out.str();
}

std::string RuleText(const CCellGrid& grid)
{
    std::string s = "B";
    for (int n = 0; n <= 8; ++n)
        if (grid.m_born[n])
            s += char('0' + n);
    s += "/S";
    for (int n = 0; n <= 8; ++n)
        if (grid.m_survive[n])
            s += char('0' + n);
    return s;
}

void SetRule(CCellGrid& grid, const std::string& rule)
{
    // Null until the first B or S, so digits ahead of any letter are skipped. In "B36/S23" the
    // slash leaves the target at Born, and S then switches it.
    std::uint8_t* flags = nullptr;
    std::memset(grid.m_born, 0, sizeof grid.m_born);
    std::memset(grid.m_survive, 0, sizeof grid.m_survive);
    for (char c : rule) {
        if (c == 'B' || c == 'b')
            flags = grid.m_born;
        else if (c == 'S' || c == 's')
            flags = grid.m_survive;
        else if (flags && c >= '0' && c <= '8')
            flags[c - '0'] = 1;
    }
}
