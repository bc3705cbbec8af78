// Construction, Resize, Clear, Clone and SetGeneration.
#include "CCellGrid.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

// A 64 x 64 grid with random cells, a non-default rule and topology, a generation and a density.
std::unique_ptr<CCellGrid> BusyGrid(unsigned seed = 7)
{
    // The seed is fixed by default, so each run gets the same cells and a failure can be repeated.
    std::mt19937 rng(seed);
    auto g = std::make_unique<CCellGrid>();
    RandomizeCells(*g, rng);
    SetRule(*g, "B36/S125");
    // NewGridHasDefaults expects Plain, B3/S23, 0 and 0.0, so a setting that an operation wrongly
    // resets differs from the value given here.
    g->m_topology = KleinUD;
    g->SetGeneration(7);
    g->m_density = 0.25;
    return g;
}

// Size and cells are left to the caller, which lets this follow a Resize.
void ExpectSameSettings(const CCellGrid& expected, const CCellGrid& actual)
{
    EXPECT_EQ(actual.m_topology, expected.m_topology);
    EXPECT_EQ(RuleText(actual), RuleText(expected));
    EXPECT_EQ(actual.m_generation, expected.m_generation);
    EXPECT_EQ(actual.m_density, expected.m_density);
}

} // namespace

TEST(CellGrid, NewGridHasDefaults)
{
    CCellGrid g;
    EXPECT_EQ(g.m_width, 64);
    EXPECT_EQ(g.m_height, 64);
    EXPECT_EQ(g.m_topology, Plain);
    EXPECT_EQ(g.m_generation, 0);
    EXPECT_EQ(g.m_density, 0.0);
    EXPECT_EQ(RuleText(g), "B3/S23");
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(g.GetCell(x, y), Empty) << x << ", " << y;
}

TEST(CellGrid, SetCellChangesOnlyThatCell)
{
    CCellGrid g;
    // Two opposite corners get different states, so mixing up x and y in just one of SetCell and
    // GetCell would swap them.
    g.SetCell(63, 0, WallLife);
    g.SetCell(0, 63, Wall);
    EXPECT_EQ(g.GetCell(63, 0), WallLife);
    EXPECT_EQ(g.GetCell(0, 63), Wall);
    int changed = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            changed += g.GetCell(x, y) != Empty;
    // With both corners confirmed above, a count of 2 means the other 4094 cells are still Empty.
    EXPECT_EQ(changed, 2);
}

struct ClampCase {
    std::int32_t width, height;
    std::int32_t expectedWidth, expectedHeight;
};

class ResizeClamp : public testing::TestWithParam<ClampCase> { };

TEST_P(ResizeClamp, ClampsEachSizeTo16Through32000)
{
    const ClampCase& c = GetParam();
    CCellGrid g;
    g.Resize(c.width, c.height);
    EXPECT_EQ(g.m_width, c.expectedWidth);
    EXPECT_EQ(g.m_height, c.expectedHeight);
    // Both buffers must follow the clamped size, not just m_width and m_height.
    EXPECT_EQ(g.Cells().Width(), c.expectedWidth);
    EXPECT_EQ(g.Cells().Height(), c.expectedHeight);
    EXPECT_EQ(g.Work().Width(), c.expectedWidth);
    EXPECT_EQ(g.Work().Height(), c.expectedHeight);
    // The far corner is addressable and Empty.
    EXPECT_EQ(g.GetCell(c.expectedWidth - 1, c.expectedHeight - 1), Empty);
}

// Sizes below, at and beyond both limits, such as 15 becoming 16 while 17 stays. One side of each
// result is 16, which keeps even the 32000-long grids small.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeClamp,
    testing::Values(ClampCase { 10, 40000, 16, 32000 }, ClampCase { -5, 0, 16, 16 },
        ClampCase { 32001, 16, 32000, 16 }, ClampCase { 16, 32000, 16, 32000 }, ClampCase { 17, 15, 17, 16 },
        ClampCase { INT32_MIN, INT32_MAX, 16, 32000 }, ClampCase { INT32_MAX, INT32_MIN, 32000, 16 }));

TEST(CellGrid, ResizeKeepsTheOverlapAnchoredAtTheOrigin)
{
    auto g = BusyGrid();
    // Resize changes the grid in place, so the old cells and settings are needed as a separate
    // copy.
    const auto before = CopyGrid(*g);

    // One side shrinks while the other grows: columns 20 to 63 are dropped and rows 64 to 99 are
    // new. The old grid has no row 64, so it is read just for y < 64.
    g->Resize(20, 100);
    ASSERT_EQ(g->m_width, 20);
    ASSERT_EQ(g->m_height, 100);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 100; ++y)
            ASSERT_EQ(g->GetCell(x, y), y < 64 ? before->GetCell(x, y) : Empty) << x << ", " << y;

    // Columns 20 to 63 come back Empty, while rows 0 to 63 survived both calls.
    g->Resize(64, 64);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(g->GetCell(x, y), x < 20 ? before->GetCell(x, y) : Empty) << x << ", " << y;
    ExpectSameSettings(*before, *g);
}

TEST(CellGrid, ResizeToTheSameSizeKeepsEverything)
{
    auto g = BusyGrid();
    const auto before = CopyGrid(*g);
    g->Resize(64, 64);
    EXPECT_EQ(GridDifference(*before, *g), "");
}

TEST(CellGrid, ResizeLeavesBothBorderRingsEmpty)
{
    // A step on a Plain grid would see a non-Empty ring cell as a neighbour beyond the edge.
    auto g = BusyGrid();
    // The ring lies one cell outside the grid, at indices -1 and 64, so it is written through the
    // column pointers.
    for (int x = -1; x <= 64; ++x) {
        g->Column(x)[-1] = WallLife;
        g->Column(x)[64] = WallLife;
    }
    g->Resize(70, 65);
    // At 70 x 65 the ring sits at columns -1 and 70 and rows -1 and 65. Index -1 is shared with
    // the old size, so dirt carried over would show there.
    for (int x = -1; x <= 70; ++x) {
        EXPECT_EQ(g->Cells().Column(x)[-1], Empty) << x;
        EXPECT_EQ(g->Cells().Column(x)[65], Empty) << x;
    }
    for (int y = -1; y <= 65; ++y) {
        EXPECT_EQ(g->Cells().Column(-1)[y], Empty) << y;
        EXPECT_EQ(g->Cells().Column(70)[y], Empty) << y;
    }
}

TEST(CellGrid, ShrinkThenGrowGivesEmptyNewCells)
{
    // Growing after a shrink must not bring back cells that the shrink dropped.
    CCellGrid g;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            g.SetCell(x, y, Survivor);
    g.Resize(16, 16);
    g.Resize(64, 64);
    // Just the 16 x 16 corner outlived the shrink.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(g.GetCell(x, y), x < 16 && y < 16 ? Survivor : Empty) << x << ", " << y;
}

TEST(CellGrid, ClearEmptiesCellsAndResetsCounters)
{
    auto g = BusyGrid();
    // A size other than 64 x 64 shows that Clear keeps the current size instead of restoring the
    // default.
    g->Resize(30, 20);
    g->Clear();
    EXPECT_EQ(g->m_width, 30);
    EXPECT_EQ(g->m_height, 20);
    EXPECT_EQ(g->m_topology, KleinUD);
    EXPECT_EQ(RuleText(*g), "B36/S125");
    EXPECT_EQ(g->m_generation, 0);
    EXPECT_EQ(g->m_density, 0.0);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(g->GetCell(x, y), Empty) << x << ", " << y;
}

TEST(CellGrid, CloneCopiesAllButTheDensity)
{
    auto g = BusyGrid();
    g->Resize(37, 91);
    const auto copy = g->Clone();
    EXPECT_EQ(copy->m_density, 0.0);
    // The one expected difference is evened out first, so whatever GridDifference still reports is
    // an error in Clone.
    copy->m_density = g->m_density;
    EXPECT_EQ(GridDifference(*g, *copy), "");
}

TEST(CellGrid, CloneIsIndependent)
{
    auto g = BusyGrid();
    const auto before = CopyGrid(*g);
    auto copy = g->Clone();

    // The state is picked to differ from the present one, so the write is a real change.
    copy->SetCell(5, 5, g->GetCell(5, 5) == Wall ? Empty : Wall);
    copy->Evolve(3);
    copy->TurnLeft();
    copy->m_born[0] = 1;
    EXPECT_EQ(GridDifference(*before, *g), "");

    // Now the other direction: the copy's state after its own edits must survive shrinking and
    // clearing the source.
    const auto copyBefore = CopyGrid(*copy);
    g->Resize(16, 16);
    g->Clear();
    EXPECT_EQ(GridDifference(*copyBefore, *copy), "");
}

TEST(CellGrid, SetGenerationStoresAnyValue)
{
    CCellGrid g;
    // Negative values and both 64-bit extremes must be stored unclamped. The casts give the list a
    // single element type, which its deduction requires.
    for (std::int64_t v : { std::int64_t { -3 }, std::int64_t { 0 }, std::int64_t { 12345 },
             std::int64_t { INT32_MIN }, std::int64_t { INT32_MAX }, INT64_MIN, INT64_MAX }) {
        g.SetGeneration(v);
        EXPECT_EQ(g.m_generation, v);
    }
}
