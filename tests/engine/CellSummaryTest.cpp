// The block summary: which state wins a block, blocks cut short by the grid's edge, the kept
// levels against a plain reading of every block, one edited cell, a changed rectangle, and the
// live cells' bounds.
#include "CCellGrid.h"
#include "CCellSummary.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

namespace {

// The block's most important state, read cell by cell.
CellState PlainBlock(const CCellGrid& grid, int k, int bx, int by)
{
    std::uint8_t rank = 0;
    for (int x = bx << k; x < std::min(grid.m_width, (bx + 1) << k); ++x)
        for (int y = by << k; y < std::min(grid.m_height, (by + 1) << k); ++y)
            rank = std::max(rank, SummaryRank(grid.GetCell(x, y)));
    return RankedState(rank);
}

std::string LevelDifference(const CCellGrid& grid, const CCellSummary& summary, int k)
{
    for (int bx = 0; bx < summary.LevelWidth(k); ++bx)
        for (int by = 0; by < summary.LevelHeight(k); ++by)
            if (summary.At(k, bx, by) != PlainBlock(grid, k, bx, by))
                return "level " + std::to_string(k) + " block (" + std::to_string(bx) + ", "
                    + std::to_string(by) + "): " + std::to_string(summary.At(k, bx, by)) + " instead of "
                    + std::to_string(PlainBlock(grid, k, bx, by));
    return {};
}

struct PriorityCase {
    const char* name;
    std::vector<CellState> states; // put into one 2 x 2 block, the rest Empty
    CellState expected;
};

class SummaryPriority : public testing::TestWithParam<PriorityCase> { };

} // namespace

TEST_P(SummaryPriority, MostImportantStateWins)
{
    const PriorityCase& c = GetParam();
    CCellGrid grid;
    for (std::size_t i = 0; i < c.states.size(); ++i)
        grid.SetCell(20 + int(i % 2), 30 + int(i / 2), c.states[i]);
    std::uint8_t out = 0xff;
    SummarizeGrid(grid, 1, 10, 15, 1, 1, &out, 1);
    EXPECT_EQ(out, c.expected);
    CCellSummary summary;
    summary.Build(grid);
    EXPECT_EQ(summary.At(1, 10, 15), c.expected);
    // Higher up the block is one of many, all others empty.
    EXPECT_EQ(summary.At(4, 1, 1), c.expected);
    EXPECT_EQ(summary.At(4, 0, 0), Empty);
}

INSTANTIATE_TEST_SUITE_P(CellSummary, SummaryPriority,
    testing::Values(PriorityCase { "AllEmpty", { Empty, Empty, Empty, Empty }, Empty },
        PriorityCase { "WallOverEmpty", { Empty, Wall, Empty, Empty }, Wall },
        PriorityCase { "WallLifeOverWall", { Wall, Wall, WallLife, Empty }, WallLife },
        PriorityCase { "SurvivorOverWallLife", { WallLife, Survivor, Wall, Wall }, Survivor },
        PriorityCase { "NewbornOverSurvivor", { Survivor, Survivor, Survivor, Newborn }, Newborn },
        PriorityCase { "NewbornOverWall", { Wall, Wall, Wall, Newborn }, Newborn },
        PriorityCase { "LoneSurvivorInTheLastCorner", { Empty, Empty, Empty, Survivor }, Survivor }),
    [](const testing::TestParamInfo<PriorityCase>& info) { return std::string(info.param.name); });

TEST(CellSummary, RanksOrderTheStates)
{
    EXPECT_LT(SummaryRank(Empty), SummaryRank(Wall));
    EXPECT_LT(SummaryRank(Wall), SummaryRank(WallLife));
    EXPECT_LT(SummaryRank(WallLife), SummaryRank(Survivor));
    EXPECT_LT(SummaryRank(Survivor), SummaryRank(Newborn));
    for (int s = 0; s < kCellStateCount; ++s)
        EXPECT_EQ(RankedState(SummaryRank(std::uint8_t(s))), s);
    // A stray byte counts as the last state, as the view draws it.
    EXPECT_EQ(SummaryRank(200), SummaryRank(WallLife));
}

TEST(CellSummary, EveryLevelMatchesAPlainReadingAtOddSizes)
{
    // Sparse grids, so that most blocks are not simply Newborn; sizes that end blocks short at
    // every level, one column or row past a power of two, and wider than 16 rows of vectors.
    std::mt19937 rng(1412);
    for (const auto& [w, h] : { std::pair { 16, 16 }, { 17, 33 }, { 129, 16 }, { 100, 37 }, { 1025, 511 } }) {
        CCellGrid grid;
        grid.Resize(w, h);
        RandomizeCells(grid, rng, CellMix { 1, 1, 3, 1 });
        CCellSummary summary;
        summary.Build(grid);
        EXPECT_EQ(summary.FirstLevel(), 1);
        EXPECT_EQ(summary.LevelWidth(summary.LastLevel()), 1);
        EXPECT_EQ(summary.LevelHeight(summary.LastLevel()), 1);
        for (int k = summary.FirstLevel(); k <= summary.LastLevel(); ++k)
            EXPECT_EQ(LevelDifference(grid, summary, k), "") << w << " x " << h;
        // A level made for part of the grid: block rectangles inside and at the far edge.
        for (int k : { 0, 1, 2, 3, 5 }) {
            const int lw = CCellSummary::BlocksFor(w, k);
            const int lh = CCellSummary::BlocksFor(h, k);
            const int bx = lw / 3, by = lh / 4;
            const int columns = lw - bx, rows = lh - by;
            std::vector<std::uint8_t> out(std::size_t(columns) * (rows + 2), 0xee);
            SummarizeGrid(grid, k, bx, by, columns, rows, out.data(), rows + 2);
            for (int i = 0; i < columns; ++i) {
                for (int j = 0; j < rows; ++j)
                    ASSERT_EQ(out[i * (rows + 2) + j], PlainBlock(grid, k, bx + i, by + j))
                        << w << " x " << h << " level " << k << " block " << bx + i << ", " << by + j;
                EXPECT_EQ(out[i * (rows + 2) + rows], 0xee) << "wrote past the rows";
            }
        }
    }
}

TEST(CellSummary, UpdateFollowsEditsAtBlockEdges)
{
    CCellGrid grid;
    grid.Resize(203, 77);
    CCellSummary summary;
    summary.Build(grid);
    // Cells on the first and last rows and columns of blocks, the grid's last cell, and cells
    // set back to Empty, which must clear their blocks again.
    const struct {
        int x, y;
        CellState state;
    } edits[] = { { 0, 0, Wall }, { 7, 8, Newborn }, { 8, 7, Survivor }, { 202, 76, WallLife },
        { 127, 63, Wall }, { 128, 64, Newborn }, { 7, 8, Empty }, { 202, 76, Empty }, { 0, 0, Empty } };
    for (const auto& e : edits) {
        grid.SetCell(e.x, e.y, e.state);
        summary.Update(grid, e.x, e.y);
        for (int k = summary.FirstLevel(); k <= summary.LastLevel(); ++k)
            ASSERT_EQ(LevelDifference(grid, summary, k), "") << "after (" << e.x << ", " << e.y << ")";
    }
}

// A step's changed tiles: rectangles of a sparse grid rewritten at random, also across block
// edges, at the grid's far edge and partly outside it, each followed by UpdateRect alone.
TEST(CellSummary, UpdateRectFollowsChangedRectangles)
{
    std::mt19937 rng(77);
    CCellGrid grid;
    grid.Resize(330, 197);
    RandomizeCells(grid, rng, CellMix { 1, 1, 1, 1 });
    CCellSummary summary;
    summary.Build(grid);
    const CellRect rects[] = { { 64, 64, 127, 127 }, { 0, 0, 63, 63 }, { 256, 128, 329, 196 },
        { 3, 190, 70, 230 }, { 100, 5, 100, 150 }, { -10, 40, 20, 41 } };
    for (const CellRect& r : rects) {
        for (int round = 0; round < 2; ++round) {
            // Once mostly live, once all Empty, so that blocks must also clear again.
            const CellRect in = ClipRect(r, grid.m_width, grid.m_height);
            for (int x = in.left; x <= in.right; ++x)
                for (int y = in.top; y <= in.bottom; ++y)
                    grid.SetCell(
                        x, y, round == 0 && rng() % 8 == 0 ? static_cast<CellState>(rng() % 5) : Empty);
            summary.UpdateRect(grid, r);
            for (int k = summary.FirstLevel(); k <= summary.LastLevel(); ++k)
                ASSERT_EQ(LevelDifference(grid, summary, k), "")
                    << "after " << r.left << ", " << r.top << " .. " << r.right << ", " << r.bottom;
        }
    }
}

TEST(CellSummary, FirstLevelKeepsToTheBudget)
{
    EXPECT_EQ(CCellSummary::FirstLevelFor(4096, 4096), 1);
    EXPECT_EQ(CCellSummary::FirstLevelFor(8192, 8192), 1);
    EXPECT_EQ(CCellSummary::FirstLevelFor(16384, 16384), 2);
    EXPECT_EQ(CCellSummary::FirstLevelFor(32000, 32000), 3);
    EXPECT_EQ(CCellSummary::FirstLevelFor(32000, 16), 1);
}

TEST(CellSummary, LiveBounds)
{
    const struct {
        const char* name;
        int w, h;
        std::vector<std::pair<std::pair<int, int>, CellState>> cells;
        std::optional<CellRect> expected;
    } cases[] = {
        { "nothing", 64, 64, {}, std::nullopt },
        { "walls are not live", 64, 64, { { { 3, 4 }, Wall }, { { 60, 61 }, Wall } }, std::nullopt },
        { "one cell", 64, 64, { { { 33, 17 }, Survivor } }, CellRect { 33, 17, 33, 17 } },
        { "far corners", 65, 31, { { { 0, 0 }, Newborn }, { { 64, 30 }, WallLife } },
            CellRect { 0, 0, 64, 30 } },
        { "block edges", 100, 100,
            { { { 15, 40 }, Newborn }, { { 16, 47 }, Newborn }, { { 40, 8 }, Survivor },
                { { 41, 7 }, Wall } },
            CellRect { 15, 8, 40, 47 } },
        { "walls around", 50, 40,
            { { { 0, 0 }, Wall }, { { 49, 39 }, Wall }, { { 20, 20 }, Newborn }, { { 22, 21 }, Newborn } },
            CellRect { 20, 20, 22, 21 } },
    };
    for (const auto& c : cases) {
        CCellGrid grid;
        grid.Resize(c.w, c.h);
        for (const auto& [at, state] : c.cells)
            grid.SetCell(at.first, at.second, state);
        CCellSummary summary;
        summary.Build(grid);
        EXPECT_EQ(summary.LiveBounds(grid), c.expected) << c.name;
    }
    // At 32000 x 32000 the first level is 8 cells a side: a glider inside one block and across two.
    CCellGrid big;
    big.Resize(32000, 32000);
    for (const auto& [x, y] :
        { std::pair { 20001, 7 }, { 20002, 8 }, { 20000, 9 }, { 20001, 9 }, { 20002, 9 } })
        big.SetCell(x, y, Newborn);
    CCellSummary summary;
    summary.Build(big);
    EXPECT_EQ(summary.FirstLevel(), 3);
    EXPECT_EQ(summary.LiveBounds(big), (CellRect { 20000, 7, 20002, 9 }));
    EXPECT_EQ(summary.At(summary.LastLevel(), 0, 0), Newborn);
}
