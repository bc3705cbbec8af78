// CenterLiveCells and FillRandomSeeded: the two engine helpers the Python module's center() and
// fill_random(seed=...) stand on.
#include "CCellGrid.h"
#include "CenterLiveCells.h"
#include "RandomGrid.h"
#include "SeededFill.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> CellsOf(const CCellGrid& g)
{
    std::vector<std::uint8_t> cells;
    for (int x = 0; x < g.m_width; ++x)
        cells.insert(cells.end(), g.Column(x), g.Column(x) + g.m_height);
    return cells;
}

struct CenterCase {
    int width, height;
    int left, top, right, bottom; // two live corners of the box
    int wantLeft, wantTop; // where the box's top-left lands
};

class CenterTest : public testing::TestWithParam<CenterCase> { };

std::string CaseName(const testing::TestParamInfo<CenterCase>& info)
{
    const CenterCase& c = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_box_" + std::to_string(c.left) + "_"
        + std::to_string(c.top) + "_to_" + std::to_string(c.right) + "_" + std::to_string(c.bottom);
}

} // namespace

// Odd spare columns or rows go to the right and the bottom; a box already centred stays.
INSTANTIATE_TEST_SUITE_P(Boxes, CenterTest,
    testing::Values(CenterCase { 20, 16, 0, 0, 2, 2, 8, 6 }, CenterCase { 20, 16, 17, 13, 19, 15, 8, 6 },
        CenterCase { 21, 17, 0, 0, 2, 2, 9, 7 }, CenterCase { 20, 16, 8, 6, 10, 8, 8, 6 },
        CenterCase { 16, 16, 0, 0, 15, 15, 0, 0 }),
    CaseName);

TEST_P(CenterTest, MovesTheLiveBoxToTheMiddleWithItsWalls)
{
    const CenterCase c = GetParam();
    CCellGrid g;
    g.Resize(c.width, c.height);
    g.m_topology = Plain;
    g.SetCell(c.left, c.top, Newborn);
    g.SetCell(c.right, c.bottom, WallLife);
    // A wall inside the box travels with it; walls do not count for the box.
    g.SetCell(c.left, c.bottom, Wall);
    ASSERT_TRUE(CenterLiveCells(g));
    const int dx = c.wantLeft - c.left, dy = c.wantTop - c.top;
    EXPECT_EQ(g.GetCell(c.left + dx, c.top + dy), Newborn);
    EXPECT_EQ(g.GetCell(c.right + dx, c.bottom + dy), WallLife);
    EXPECT_EQ(g.GetCell(c.left + dx, c.bottom + dy), Wall);
}

TEST(CenterLiveCells, NothingLivingLeavesTheGridAlone)
{
    CCellGrid g;
    g.SetCell(0, 0, Wall);
    g.SetGeneration(5);
    const auto before = CellsOf(g);
    EXPECT_FALSE(CenterLiveCells(g));
    EXPECT_EQ(CellsOf(g), before);
    EXPECT_EQ(g.m_generation, 5);
}

TEST(FillRandomSeeded, ASeedGivesTheSameCellsOnAnyThreadCount)
{
    CCellGrid a, b;
    a.Resize(1500, 1400);
    b.Resize(1500, 1400);
    SetStepThreads(1);
    FillRandomSeeded(a, 37, 12345);
    SetStepThreads(0);
    b.SetCell(3, 3, Wall); // overwritten like every other cell
    FillRandomSeeded(b, 37, 12345);
    EXPECT_EQ(CellsOf(a), CellsOf(b));

    std::int64_t live = 0;
    for (std::uint8_t c : CellsOf(a)) {
        ASSERT_TRUE(c == Empty || c == Newborn);
        live += c;
    }
    EXPECT_NEAR(static_cast<double>(live) / (1500.0 * 1400.0), 0.37, 0.005);

    FillRandomSeeded(b, 37, 12346);
    EXPECT_NE(CellsOf(a), CellsOf(b));
}

TEST(FillRandomSeeded, NoPercentAndAllPercentAndTheClamp)
{
    CCellGrid g;
    for (auto [percent, want] :
        { std::pair { 0, Empty }, { -5, Empty }, { 100, Newborn }, { 250, Newborn } }) {
        FillRandomSeeded(g, percent, 7);
        for (std::uint8_t c : CellsOf(g))
            ASSERT_EQ(c, want) << "percent " << percent;
    }
}
