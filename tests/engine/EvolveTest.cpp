// The evolution step on hand-made patterns: rule, Newborn vs Survivor, walls, generation count
// and density.
#include "CCellGrid.h"
#include "RandomGrid.h"
#include "ReferenceStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

// Pictures of a 16 x 16 grid: '.' Empty, 'n' Newborn, 's' Survivor, '#' Wall, '*' WallLife.
// Rows not given are Empty.
using Picture = std::vector<std::string>;

// Any character not listed, '.' included, reads as Empty.
CellState StateOf(char c)
{
    switch (c) {
    case 'n':
        return Newborn;
    case 's':
        return Survivor;
    case '#':
        return Wall;
    case '*':
        return WallLife;
    default:
        return Empty;
    }
}

// The inverse of StateOf. The string is indexed by the state's value, so its order must follow
// that of CellState; a value of 5 or more prints as '.'.
char CharOf(int s) { return ".ns#*"[s < 5 ? s : 0]; }

// Clears first, so cells the picture leaves out are Empty whatever the grid held. The picture is
// indexed row first, the grid column first. It must fit the grid, as nothing here clips it.
void Draw(CCellGrid& g, const Picture& p)
{
    g.Clear();
    for (int y = 0; y < static_cast<int>(p.size()); ++y)
        for (int x = 0; x < static_cast<int>(p[y].size()); ++x)
            g.SetCell(x, y, StateOf(p[y][x]));
}

// One line of text per row, so a failed comparison of two grids reads as two pictures.
std::string Render(const CCellGrid& g)
{
    std::string s;
    for (int y = 0; y < g.m_height; ++y) {
        for (int x = 0; x < g.m_width; ++x)
            s += CharOf(g.GetCell(x, y));
        s += '\n';
    }
    return s;
}

// Draws the picture on a grid of its own and renders that, which fills short and absent rows up to
// 16 x 16. An expected picture can thus be compared as text with a stepped grid.
std::string Render(const Picture& p)
{
    CCellGrid g;
    g.Resize(16, 16);
    Draw(g, p);
    return Render(g);
}

// One pattern before and after the steps. The density is the Newborn and Survivor cells over all
// cells that are neither Wall nor WallLife: one wall leaves 255 of the 256, two leave 254.
struct EvolveCase {
    const char* name;
    Topology topology;
    const char* rule;
    int steps;
    Picture before;
    Picture after;
    double density;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name.
std::ostream& operator<<(std::ostream& os, const EvolveCase& c) { return os << c.name; }

class EvolvePattern : public testing::TestWithParam<EvolveCase> { };

} // namespace

// In BlinkerOneStep the upright bar in column 7 has its middle at row 7. That cell has two
// neighbours and stays as 's', the ends have one and die, and the cells left and right of the
// middle have three and are born: "nsn", 3 of 256 cells.
TEST_P(EvolvePattern, GivesTheExpectedGeneration)
{
    const EvolveCase& c = GetParam();
    CCellGrid g;
    g.Resize(16, 16);
    g.m_topology = c.topology;
    SetRule(g, c.rule);
    Draw(g, c.before);
    // Starting from 10 shows that the steps are added to the count and do not replace it.
    g.SetGeneration(10);

    g.Evolve(c.steps);
    EXPECT_EQ(Render(g), Render(c.after));
    EXPECT_EQ(g.m_generation, 10 + c.steps);
    EXPECT_DOUBLE_EQ(g.m_density, c.density);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Patterns, EvolvePattern, testing::Values(
    EvolveCase { "BlinkerOneStep", Plain, "B3/S23", 1,
        { "", "", "", "", "", "", ".......n", ".......n", ".......n" },
        { "", "", "", "", "", "", "", "......nsn" }, 3.0 / 256 },
    EvolveCase { "BlinkerTwoSteps", Plain, "B3/S23", 2,
        { "", "", "", "", "", "", ".......n", ".......n", ".......n" },
        { "", "", "", "", "", "", ".......n", ".......s", ".......n" }, 3.0 / 256 },
    EvolveCase { "BlockInTheCornerStays", Plain, "B3/S23", 1,
        { "nn", "nn" },
        { "ss", "ss" }, 4.0 / 256 },
    EvolveCase { "SurvivorStaysSurvivor", Plain, "B3/S23", 1,
        { "", ".sn", ".ns" },
        { "", ".ss", ".ss" }, 4.0 / 256 },
    EvolveCase { "LoneCellDies", Torus, "B3/S23", 1,
        { "", "", ".....n" },
        { }, 0.0 },
    EvolveCase { "WallIsNoNeighbour", Plain, "B3/S23", 1,
        { "", "", "", "...nn#" },
        { "", "", "", ".....#" }, 0.0 / 255 },
    EvolveCase { "WallLifeIsALiveNeighbourButNeverChanges", Plain, "B3/S23", 1,
        { "", "", "...**n" },
        { "", "....n", "...**", "....n" }, 2.0 / 254 },
    EvolveCase { "SurviveWithoutBirth", Plain, "B/S012345678", 1,
        { "", "", "....nnn", "....n.n" },
        { "", "", "....sss", "....s.s" }, 5.0 / 256 }),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Evolve, NonPositiveStepsChangeNothing)
{
    std::mt19937 rng(3);
    auto g = MakeRandomGrid(rng);
    g->m_density = 0.3;
    const auto before = CopyGrid(*g);
    // INT32_MIN has no positive counterpart in 32 bits, so code that negated the step count would
    // overflow on it.
    for (std::int32_t steps : { 0, -5, INT32_MIN }) {
        g->Evolve(steps);
        EXPECT_EQ(GridDifference(*before, *g), "") << steps;
    }
}

TEST(Evolve, BlinkerDensityIsExact)
{
    CCellGrid g;
    g.Resize(16, 16);
    g.SetCell(7, 6, Newborn);
    g.SetCell(7, 7, Newborn);
    g.SetCell(7, 8, Newborn);
    g.Evolve(1);
    // 3 / 256 has an exact binary form, as 256 is a power of two, so plain equality is right here.
    EXPECT_EQ(g.m_density, 0.01171875);
}

struct WallLifeColumnCase {
    Topology topology;
    std::vector<int> newbornColumns; // columns that come out all Newborn, or column 1 rows 1..14
    double density;
};

class WallLifeColumn : public testing::TestWithParam<WallLifeColumnCase> { };

// A cell in column 1 touches three WallLife cells and is born. On Plain, rows 0 and 15 touch only
// two, which leaves 14 births. On Torus the rows wrap, so all 16 are born, and column 15 meets
// column 0 across the join: 32. The 16 WallLife cells drop out of the divisor, 256 - 16 = 240.
TEST_P(WallLifeColumn, CountsAsNeighbourButNotInTheDensity)
{
    const WallLifeColumnCase& c = GetParam();
    CCellGrid g;
    g.Resize(16, 16);
    g.m_topology = c.topology;
    for (int y = 0; y < 16; ++y)
        g.SetCell(0, y, WallLife);
    g.Evolve(1);

    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            CellState expected = Empty;
            if (x == 0)
                expected = WallLife;
            else if (c.newbornColumns.empty())
                expected = (x == 1 && y >= 1 && y <= 14) ? Newborn : Empty;
            else if (std::find(c.newbornColumns.begin(), c.newbornColumns.end(), x) != c.newbornColumns.end())
                expected = Newborn;
            ASSERT_EQ(g.GetCell(x, y), expected) << x << ", " << y;
        }
    }
    EXPECT_DOUBLE_EQ(g.m_density, c.density);
}

INSTANTIATE_TEST_SUITE_P(Topologies, WallLifeColumn,
    testing::Values(
        WallLifeColumnCase { Plain, {}, 14.0 / 240 }, WallLifeColumnCase { Torus, { 1, 15 }, 32.0 / 240 }),
    [](const auto& info) { return std::string(kTopologyKeywords[info.param.topology]); });

// The rule gives birth and survival on every count, so a wall treated as an ordinary cell would
// change. With no ordinary cell the density would be 0 / 0, and 0 is expected in its place.
TEST(Evolve, GridOfOnlyWallsKeepsItsCellsAndHasDensityZero)
{
    CCellGrid g;
    g.Resize(17, 16);
    SetRule(g, "B012345678/S012345678");
    for (int x = 0; x < 17; ++x)
        for (int y = 0; y < 16; ++y)
            g.SetCell(x, y, (x + y) % 3 ? Wall : WallLife);
    // A value other than 0, so that the check below shows the step wrote the density.
    g.m_density = 0.5;
    g.SetGeneration(4);
    const auto before = CopyGrid(g);

    g.Evolve(1);
    // Only the cells are compared, because the generation and the density are meant to change.
    EXPECT_EQ(CellDifference(*before, g), "");
    EXPECT_EQ(g.m_generation, 5);
    EXPECT_EQ(g.m_density, 0.0);
}

TEST(Evolve, BirthOnZeroFillsEveryEmptyCellUpToTheEdges)
{
    CCellGrid g;
    g.Resize(20, 16);
    SetRule(g, "B0/S");
    g.SetCell(0, 0, Wall);
    g.SetCell(19, 15, Wall);
    g.Evolve(1);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(g.GetCell(x, y), (x == 0 && y == 0) || (x == 19 && y == 15) ? Wall : Newborn)
                << x << ", " << y;
    // The two walls do not count: 318 births among 318 cells.
    EXPECT_EQ(g.m_density, 1.0);

    // With no Survive count set, the next generation dies out again; the walls stay.
    g.Evolve(1);
    // No cell is born in this step either, since the first one left no Empty cell for B0 to act
    // on.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(g.GetCell(x, y), (x == 0 && y == 0) || (x == 19 && y == 15) ? Wall : Empty)
                << x << ", " << y;
    EXPECT_EQ(g.m_density, 0.0);
}

class StaleRing : public testing::TestWithParam<int> { };

TEST_P(StaleRing, IsClearedBeforeEveryGeneration)
{
    // Whatever an earlier exchange of buffers left in the ring must not reach the step: an empty
    // grid stays empty on every topology, with both buffers' rings full of live cells.
    CCellGrid g;
    g.Resize(18, 16);
    g.m_topology = static_cast<Topology>(GetParam());
    // Two passes, because a step exchanges the buffers: the second fills the ring of the buffer
    // the first did not reach. Column is called anew for each write, so no pointer is kept across
    // the step.
    for (int pass = 0; pass < 2; ++pass) {
        // The ring is the one-cell border outside the grid, at -1 and at 18 across or 16 down.
        // This loop fills its top and bottom rows, the next its left and right columns; both cover
        // the corners.
        for (int x = -1; x <= 18; ++x) {
            g.Column(x)[-1] = WallLife;
            g.Column(x)[16] = WallLife;
        }
        for (int y = -1; y <= 16; ++y) {
            g.Column(-1)[y] = WallLife;
            g.Column(18)[y] = WallLife;
        }
        g.Evolve(1);
        for (int x = 0; x < 18; ++x)
            for (int y = 0; y < 16; ++y)
                ASSERT_EQ(g.GetCell(x, y), Empty) << "pass " << pass << ": " << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, StaleRing, testing::Range(0, kTopologyCount),
    [](const auto& info) { return std::string(kTopologyKeywords[info.param]); });

// The count may start below zero: -2 + 3 = 1, then 1 + 100 = 101.
TEST(Evolve, GenerationCountRisesByTheStepsOnce)
{
    CCellGrid g;
    g.SetGeneration(-2);
    g.Evolve(3);
    EXPECT_EQ(g.m_generation, 1);
    g.Evolve(100);
    EXPECT_EQ(g.m_generation, 101);
}

// The count is 64-bit: it passes INT32_MAX without turning negative and stops at INT64_MAX.
TEST(Evolve, GenerationCountPassesThirtyTwoBitsAndStopsAtItsMaximum)
{
    CCellGrid g;
    g.SetGeneration(INT32_MAX - 1);
    g.Evolve(3);
    // The sum is made in 64 bits, as INT32_MAX + 2 would overflow an int.
    EXPECT_EQ(g.m_generation, std::int64_t { INT32_MAX } + 2);
    g.SetGeneration(INT64_MAX - 1);
    // Only one more generation fits below the maximum, so the count stays at INT64_MAX although
    // five are asked for.
    g.Evolve(5);
    EXPECT_EQ(g.m_generation, INT64_MAX);
}
