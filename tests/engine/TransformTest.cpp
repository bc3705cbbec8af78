// Mirrors, quarter turns, Move on every topology and the random fill.
#include "CCellGrid.h"
#include "RandomGrid.h"
#include "ReferenceMove.h"
#include "ReferenceStep.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Checks the operations that rearrange or refill a whole grid, mostly by keeping a copy of the
// grid, applying the operation and comparing with a formula for where each cell came from. Mirrors
// and turns are compared cell by cell and then undone. Move is checked with whole-extent offsets
// whose outcome has a name, with hand-placed cells, and with random offsets against a reference
// version. Turned and moved grids are also evolved, to show that they still step properly. The
// random fill is replayed from the same C library seed, which fixes both the order and the number
// of its draws.
std::string TopologyName(const testing::TestParamInfo<int>& info) { return kTopologyKeywords[info.param]; }

// A 20 x 16 grid of random cells with a topology, generation and density to watch.
std::unique_ptr<CCellGrid> Grid20x16(int topology, unsigned seed = 11)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(seed);
    auto g = std::make_unique<CCellGrid>();
    // Width and height differ, so a swapped extent shows up in the mirror, turn and move tests
    // built on this grid.
    g->Resize(20, 16);
    RandomizeCells(*g, rng);
    g->m_topology = static_cast<Topology>(topology);
    SetRule(*g, "B2/S34");
    g->SetGeneration(9);
    // 0.375 is an exact binary fraction, so the density can be compared for equality without a
    // tolerance.
    g->m_density = 0.375;
    return g;
}

// Covers what a transform must carry along besides the cells. Topology and size are left to the
// callers, because a quarter turn changes both.
void ExpectCountersKept(const CCellGrid& before, const CCellGrid& after)
{
    EXPECT_EQ(after.m_generation, before.m_generation);
    EXPECT_EQ(after.m_density, before.m_density);
    EXPECT_EQ(RuleText(after), RuleText(before));
}

} // namespace

TEST(Mirror, ReverseLRAndUDMapEveryCell)
{
    auto g = Grid20x16(KleinLR);
    const auto old = CopyGrid(*g);
    g->ReverseLR();
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(g->GetCell(x, y), old->GetCell(19 - x, y)) << x << ", " << y;
    EXPECT_EQ(g->m_topology, KleinLR);
    ExpectCountersKept(*old, *g);

    // Starts again from the untouched copy, so a fault in ReverseLR cannot hide or cause one in
    // ReverseUD.
    g = CopyGrid(*old);
    g->ReverseUD();
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(g->GetCell(x, y), old->GetCell(x, 15 - y)) << x << ", " << y;
    EXPECT_EQ(g->m_topology, KleinLR);
    ExpectCountersKept(*old, *g);
}

// Each mirror is its own inverse. The second pair runs on the grid the first pair gave back, so a
// failure in the first check can carry into the second.
TEST(Mirror, TwiceGivesTheGridBack)
{
    auto g = Grid20x16(MobiusUD);
    const auto old = CopyGrid(*g);
    g->ReverseLR();
    g->ReverseLR();
    EXPECT_EQ(GridDifference(*old, *g), "");
    g->ReverseUD();
    g->ReverseUD();
    EXPECT_EQ(GridDifference(*old, *g), "");
}

TEST(Turn, RightOf20x16)
{
    auto g = Grid20x16(Plain);
    const auto old = CopyGrid(*g);
    g->TurnRight();
    // The size is asserted first, because the loops below read up to row 19, which exists only
    // once the extents have been swapped.
    ASSERT_EQ(g->m_width, 16);
    ASSERT_EQ(g->m_height, 20);
    EXPECT_EQ(g->GetCell(15, 0), old->GetCell(0, 0));
    EXPECT_EQ(g->GetCell(0, 19), old->GetCell(19, 15));
    // A right turn takes new (x, y) from old (y, 15 - x). The old top left corner (0, 0) thus
    // lands at (15, 0), the new top right, and old (19, 15) lands at (0, 19).
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(g->GetCell(x, y), old->GetCell(y, 15 - x)) << x << ", " << y;
    ExpectCountersKept(*old, *g);
}

TEST(Turn, LeftOf20x16)
{
    auto g = Grid20x16(Plain);
    const auto old = CopyGrid(*g);
    g->TurnLeft();
    ASSERT_EQ(g->m_width, 16);
    ASSERT_EQ(g->m_height, 20);
    EXPECT_EQ(g->GetCell(0, 19), old->GetCell(0, 0));
    EXPECT_EQ(g->GetCell(0, 0), old->GetCell(19, 0));
    // A left turn takes new (x, y) from old (19 - y, x): old (0, 0) lands at the bottom left (0,
    // 19) and old (19, 0) at the top left (0, 0).
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 20; ++y)
            ASSERT_EQ(g->GetCell(x, y), old->GetCell(19 - y, x)) << x << ", " << y;
    ExpectCountersKept(*old, *g);
}

class TurnTopology : public testing::TestWithParam<int> { };

// All the turns act on one grid in sequence, so each comparison relies on the earlier round trips
// having restored it. Four turns the same way pass through both shapes twice and end at 20 x 16
// with the first topology again.
TEST_P(TurnTopology, RelabelsAndRoundTrips)
{
    auto g = Grid20x16(GetParam());
    const auto old = CopyGrid(*g);
    const Topology turned = TurnedTopology(static_cast<Topology>(GetParam()));

    g->TurnLeft();
    EXPECT_EQ(g->m_topology, turned);
    g->TurnRight();
    EXPECT_EQ(GridDifference(*old, *g), "") << "left then right";
    g->TurnRight();
    EXPECT_EQ(g->m_topology, turned);
    g->TurnLeft();
    EXPECT_EQ(GridDifference(*old, *g), "") << "right then left";
    for (int i = 0; i < 4; ++i)
        g->TurnLeft();
    EXPECT_EQ(GridDifference(*old, *g), "") << "four left";
    for (int i = 0; i < 4; ++i)
        g->TurnRight();
    EXPECT_EQ(GridDifference(*old, *g), "") << "four right";
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, TurnTopology, testing::Range(0, kTopologyCount), TopologyName);

TEST(Turn, TurnedGridStepsLikeTheReference)
{
    // After a turn both buffers must have the turned shape, also when an earlier shrink left the
    // work buffer larger than the grid.
    std::mt19937 rng(5);
    for (auto [w, h] : { std::pair { 20, 16 }, std::pair { 17, 45 } }) {
        auto g = MakeRandomGrid(rng, ShapeParams(64, 64));
        g->Resize(w, h);
        g->TurnRight();
        g->Move(3, -2);
        // The expected grid is copied after the turn and the move, so this comparison judges the
        // step on the turned shape and not the transforms themselves.
        auto expected = CopyGrid(*g);
        g->Evolve(2);
        ReferenceEvolve(*expected, 2);
        EXPECT_EQ(GridDifference(*expected, *g), "") << w << " x " << h;
        // Brings the grid back to its w x h shape and mirrors it, then takes a new copy, so the
        // second step is judged by itself even if the first one differed.
        g->TurnLeft();
        g->ReverseUD();
        expected = CopyGrid(*g);
        g->Evolve(1);
        ReferenceEvolve(*expected, 1);
        EXPECT_EQ(GridDifference(*expected, *g), "") << w << " x " << h << " turned back";
    }
}

// Move with named expectations on a 20 x 16 grid: the grid comes back unchanged, empty, or
// mirrored, or (for dx = 1 or -1, dy = 0) every column moves one place and the one that comes
// in at the other edge is Empty, the column that left, or that column upside down.
enum class MoveResult {
    Same,
    // The enum is scoped, so a bare Empty in the test below still means the cell state and not
    // this result.
    Empty,
    AsReverseLR,
    AsReverseUD,
    ColumnInEmpty,
    ColumnInWrapped,
    ColumnInMirrored
};

struct MoveCase {
    Topology topology;
    std::int32_t dx, dy;
    MoveResult result;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c)
{
    return os << kTopologyKeywords[c.topology] << " Move(" << c.dx << ", " << c.dy << ")";
}

class MoveWhole : public testing::TestWithParam<MoveCase> { };

TEST_P(MoveWhole, GivesTheNamedResult)
{
    const MoveCase& c = GetParam();
    auto g = Grid20x16(c.topology);
    // The expectation is built from the grid before it moves, using Clear and the mirrors where
    // the result has such a name. Those cases therefore rely on the mirrors being right, which the
    // Mirror tests check.
    auto expected = CopyGrid(*g);
    switch (c.result) {
    case MoveResult::Same:
        break;
    case MoveResult::Empty:
        expected->Clear();
        // Move has to keep the generation and density even when all cells leave the grid, so both
        // are put back after Clear.
        expected->m_generation = g->m_generation;
        expected->m_density = g->m_density;
        break;
    case MoveResult::AsReverseLR:
        expected->ReverseLR();
        break;
    case MoveResult::AsReverseUD:
        expected->ReverseUD();
        break;
    case MoveResult::ColumnInEmpty:
    case MoveResult::ColumnInWrapped:
    case MoveResult::ColumnInMirrored:
        // The code below handles a shift by one column only: from may leave the grid by one place
        // at most, and rows are taken as unmoved.
        ASSERT_TRUE((c.dx == 1 || c.dx == -1) && c.dy == 0);
        for (int x = 0; x < g->m_width; ++x) {
            // With dx = 1, column 0 has from = -1 and across = 19; with dx = -1, column 19 has
            // from = 20 and across = 0. For ColumnInEmpty neither branch after the range check
            // applies, and the cell stays Empty.
            const int from = x - c.dx;
            // Where from lies outside the grid: the column that left at the other edge.
            const int across = (from + g->m_width) % g->m_width;
            for (int y = 0; y < g->m_height; ++y) {
                CellState cell = Empty;
                if (from >= 0 && from < g->m_width)
                    cell = g->GetCell(from, y);
                else if (c.result == MoveResult::ColumnInWrapped)
                    cell = g->GetCell(across, y);
                else if (c.result == MoveResult::ColumnInMirrored)
                    cell = g->GetCell(across, g->m_height - 1 - y);
                expected->SetCell(x, y, cell);
            }
        }
        break;
    }
    // Has to come after the switch, which still reads the unmoved cells from g.
    g->Move(c.dx, c.dy);
    EXPECT_EQ(GridDifference(*expected, *g), "");
}

// Must equal the size Grid20x16 makes, as the table counts in whole extents. An odd number of
// wraps over a mirrored join leaves the grid mirrored and an even number cancels out: MobiusLR by
// W gives AsReverseUD, by 2 * W gives Same. KleinUD by (W, 2 * H) is Same because its left-right
// join is straight and its two vertical wraps cancel.
constexpr int W = 20, H = 16;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MoveWhole, testing::Values(
    MoveCase { Plain, 0, 0, MoveResult::Same }, MoveCase { PillerLR, 0, 0, MoveResult::Same },
    MoveCase { PillerUD, 0, 0, MoveResult::Same }, MoveCase { Torus, 0, 0, MoveResult::Same },
    MoveCase { MobiusLR, 0, 0, MoveResult::Same }, MoveCase { MobiusUD, 0, 0, MoveResult::Same },
    MoveCase { KleinLR, 0, 0, MoveResult::Same }, MoveCase { KleinUD, 0, 0, MoveResult::Same },
    MoveCase { Plain, W, 0, MoveResult::Empty }, MoveCase { Plain, 0, -H, MoveResult::Empty },
    MoveCase { Plain, INT32_MAX, 0, MoveResult::Empty }, MoveCase { Plain, 0, INT32_MIN, MoveResult::Empty },
    MoveCase { PillerLR, 0, H, MoveResult::Empty }, MoveCase { PillerUD, -W, 0, MoveResult::Empty },
    MoveCase { MobiusLR, 3, INT32_MAX, MoveResult::Empty },
    MoveCase { Torus, W, H, MoveResult::Same }, MoveCase { Torus, -32000, 32000, MoveResult::Same },
    MoveCase { PillerLR, 7 * W, 0, MoveResult::Same }, MoveCase { PillerUD, 0, -3 * H, MoveResult::Same },
    MoveCase { MobiusLR, W, 0, MoveResult::AsReverseUD }, MoveCase { MobiusLR, -W, 0, MoveResult::AsReverseUD },
    MoveCase { MobiusLR, 2 * W, 0, MoveResult::Same },
    MoveCase { MobiusUD, 0, H, MoveResult::AsReverseLR }, MoveCase { MobiusUD, 0, 2 * H, MoveResult::Same },
    MoveCase { KleinUD, 0, H, MoveResult::AsReverseLR }, MoveCase { KleinUD, 0, -H, MoveResult::AsReverseLR },
    MoveCase { KleinUD, W, 2 * H, MoveResult::Same },
    MoveCase { KleinLR, W, 0, MoveResult::AsReverseUD }, MoveCase { KleinLR, W, H, MoveResult::AsReverseUD },
    MoveCase { Plain, 1, 0, MoveResult::ColumnInEmpty }, MoveCase { Plain, -1, 0, MoveResult::ColumnInEmpty },
    MoveCase { Torus, -1, 0, MoveResult::ColumnInWrapped },
    MoveCase { MobiusLR, 1, 0, MoveResult::ColumnInMirrored },
    // Whole extents near the 32-bit limits: 2147483600 = 107374180 * 20 (an even number of wraps),
    // 2147483632 = 134217727 * 16 (odd).
    MoveCase { Torus, 2147483600, -2147483632, MoveResult::Same },
    MoveCase { MobiusLR, -2147483600, 0, MoveResult::Same },
    MoveCase { KleinUD, 0, 2147483632, MoveResult::AsReverseLR }));
// clang-format on

TEST(Move, MobiusLRMirrorsOnlyTheSource)
{
    // The wrapped column's cells land in row H - 1 - s + dy: old (W-1, 15) goes to (0, 2) and
    // old (W-1, 0) would land in row 17, outside the grid, so it is dropped.
    CCellGrid g;
    g.Resize(W, H);
    g.m_topology = MobiusLR;
    g.SetCell(W - 1, 15, Survivor);
    g.SetCell(W - 1, 0, Wall);
    // Old row 14 is mirrored to row 1 and then shifted to row 3. If the shift were mirrored as
    // well, rows 14 and 15 would fall outside and row 0 would land in row 13, so the three cells
    // tell the two rules apart.
    g.SetCell(W - 1, 14, WallLife);
    g.Move(1, 2);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            CellState expected = Empty;
            if (x == 0 && y == 2)
                expected = Survivor;
            else if (x == 0 && y == 3)
                expected = WallLife;
            ASSERT_EQ(g.GetCell(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(Move, MobiusUDMirrorsOnlyTheSource)
{
    CCellGrid g;
    g.Resize(W, H);
    g.m_topology = MobiusUD;
    g.SetCell(19, H - 1, Survivor); // lands in column W - 1 - 19 + 2 = 2, row 0
    g.SetCell(0, H - 1, Wall); // would land in column 21: dropped
    g.SetCell(5, 3, Newborn); // does not wrap: (7, 4)
    // Shows that the mirror applies just to cells that cross the joined edge: this one stays
    // inside and keeps its column order, moving by (2, 1).
    g.Move(2, 1);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            CellState expected = Empty;
            if (x == 2 && y == 0)
                expected = Survivor;
            else if (x == 7 && y == 4)
                expected = Newborn;
            ASSERT_EQ(g.GetCell(x, y), expected) << x << ", " << y;
        }
    }
}

class MoveDifferential : public testing::TestWithParam<int> { };

TEST_P(MoveDifferential, MatchesTheCellByCellRule)
{
    const int topology = GetParam();
    std::mt19937 rng(static_cast<unsigned>(1000 + topology));
    // Small steps, values around 16 and 32, long distances, and both ends of the 32-bit range,
    // where adding a coordinate to the offset in 32 bits would overflow.
    const std::int32_t special[] = { 0, 1, -1, 15, -16, 17, 31, -33, 32000, -32000, INT32_MAX, INT32_MIN,
        INT32_MAX - 3, INT32_MIN + 5 };
    for (int i = 0; i < 40; ++i) {
        RandomGridParams params;
        params.maxWidth = 70;
        params.maxHeight = 70;
        params.topology = topology;
        auto g = MakeRandomGrid(rng, params);
        g->m_density = 0.125;
        std::int32_t dx, dy;
        // The first 20 rounds pair the special offsets at random. The other 20 draw from three
        // extents either way, which gives odd and even numbers of wraps as well as partial shifts.
        if (i < 20) {
            dx = special[rng() % std::size(special)];
            dy = special[rng() % std::size(special)];
        } else {
            dx = std::uniform_int_distribution<std::int32_t>(-3 * g->m_width, 3 * g->m_width)(rng);
            dy = std::uniform_int_distribution<std::int32_t>(-3 * g->m_height, 3 * g->m_height)(rng);
        }
        // Computed first because Move changes the grid in place, while the reference must start
        // from the unmoved cells.
        const auto expected = ReferenceMove(*g, dx, dy);
        g->Move(dx, dy);
        ASSERT_EQ(GridDifference(*expected, *g), "")
            << g->m_width << " x " << g->m_height << " Move(" << dx << ", " << dy << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, MoveDifferential, testing::Range(0, kTopologyCount), TopologyName);

class FillRandomTest : public testing::TestWithParam<int> { };

TEST_P(FillRandomTest, OneRandPerCellColumnByColumn)
{
    const int percent = GetParam();
    auto g = Grid20x16(Torus);
    g->Resize(21, 17);
    // Walls are planted so that the comparison below also shows the fill replacing them, whatever
    // the percentage.
    g->SetCell(3, 3, Wall);
    g->SetCell(4, 4, WallLife);
    const auto old = CopyGrid(*g);

    std::srand(1);
    g->FillRandom(percent);
    // The draw that follows the fill marks where the fill stopped in the sequence. It is compared
    // with the replay at the end.
    const int next = std::rand();

    std::srand(1);
    // Columns are the outer loop because the draws are handed out down each column in turn; going
    // row by row would match draws to the wrong cells.
    for (int x = 0; x < 21; ++x) {
        for (int y = 0; y < 17; ++y) {
            // The remainder runs from 0 to 99, so at 37 the values 0 to 36 give a Newborn. Zero or
            // less fills nothing and 100 or more fills everything, which is why -5 and 150 behave
            // like 0 and 100.
            const CellState expected = std::rand() % 100 < percent ? Newborn : Empty;
            ASSERT_EQ(g->GetCell(x, y), expected) << x << ", " << y;
        }
    }
    // The replay has used 21 * 17 = 357 draws by now. A fill that skipped drawing at 0 or 100
    // percent, or drew twice for a cell, would leave the sequence at another place.
    EXPECT_EQ(std::rand(), next) << "one draw per cell";
    EXPECT_EQ(g->m_topology, Torus);
    ExpectCountersKept(*old, *g);
}

INSTANTIATE_TEST_SUITE_P(Percents, FillRandomTest, testing::Values(-5, 0, 1, 37, 50, 99, 100, 150));

// The checkerboard puts both wall states under the 0 percent fill, and the wall set afterwards
// stands alone among Empty cells for the 100 percent fill. Neither fill may leave a wall standing.
TEST(FillRandom, ExtremesOverwriteWalls)
{
    CCellGrid g;
    g.Resize(16, 16);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            g.SetCell(x, y, (x + y) % 2 ? Wall : WallLife);
    g.FillRandom(0);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(g.GetCell(x, y), Empty);
    g.SetCell(2, 2, Wall);
    g.FillRandom(100);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ(g.GetCell(x, y), Newborn);
}
