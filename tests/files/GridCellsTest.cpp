// CountCells and StepDensity against a cell-by-cell count, on grids whose columns end inside and
// past the counter's blocks, with every state; StepDensity as the step itself measures.
#include "GridCells.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Naive {
    std::int64_t states[5] = {};
};

Naive CountOneByOne(const CCellGrid& grid)
{
    Naive n;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            ++n.states[grid.GetCell(x, y)];
    return n;
}

} // namespace

class CountCellsOnHeights : public testing::TestWithParam<int> { };

TEST_P(CountCellsOnHeights, AgreesWithACountCellByCell)
{
    CCellGrid grid;
    grid.Resize(17, GetParam());
    std::mt19937 rng(GetParam());
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            grid.SetCell(x, y, static_cast<CellState>(rng() % 5));
    const Naive n = CountOneByOne(grid);
    const CellCounts counts = CountCells(grid);
    EXPECT_EQ(counts.live, n.states[Newborn] + n.states[Survivor] + n.states[WallLife]);
    EXPECT_EQ(counts.nonWall, std::int64_t(grid.m_width) * grid.m_height - n.states[Wall]);
    EXPECT_EQ(counts.wallLife, n.states[WallLife]);
    EXPECT_TRUE(counts.walls);
    EXPECT_DOUBLE_EQ(StepDensity(grid),
        double(n.states[Newborn] + n.states[Survivor])
            / double(std::int64_t(grid.m_width) * grid.m_height - n.states[Wall] - n.states[WallLife]));
}

// 16 and 4080 (255 x 16) are the counter's lane and block; one past and one short of each.
INSTANTIATE_TEST_SUITE_P(Heights, CountCellsOnHeights, testing::Values(16, 17, 31, 4079, 4080, 4081, 9000));

TEST(StepDensity, IsWhatTheStepStores)
{
    CCellGrid grid;
    grid.Resize(40, 30);
    std::mt19937 rng(7);
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            grid.SetCell(x, y,
                static_cast<CellState>(rng() % 9 < 3 ? Newborn
                        : rng() % 9 == 0             ? WallLife
                        : rng() % 9 == 0             ? Wall
                                                     : Empty));
    grid.Evolve(3);
    EXPECT_EQ(StepDensity(grid), grid.m_density);
    EXPECT_NE(LiveDensity(grid), grid.m_density); // wall-life cells count there
    CCellGrid walls;
    for (int x = 0; x < walls.m_width; ++x)
        for (int y = 0; y < walls.m_height; ++y)
            walls.SetCell(x, y, Wall);
    EXPECT_EQ(StepDensity(walls), 0.0);
}
