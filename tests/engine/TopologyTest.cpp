// The eight topologies: their texts, FillRing, WrapIndex, and patterns that cross the joins.
#include "CCellGrid.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pins down how a grid's edges are joined, working from the joins themselves to their effect on a
// step. Ring filling is judged twice: on random grids against an independent walk over the edges,
// and on a 16 x 16 grid against a table of corners and sides written out by hand. Two small
// patterns that touch opposite edges are then evolved by one generation, so their survival or
// death shows whether the step sees the joined neighbours. Index wrapping is tested apart from any
// grid, with remainders and parities worked out by hand. Test parameters are plain topology
// numbers or small case structs, and their stream operators give failures a readable label.
std::string TopologyName(const testing::TestParamInfo<int>& info) { return kTopologyKeywords[info.param]; }

// The interior cell that ring cell (x, y) stands for, found by walking across the joins one axis
// after the other; false when the walk leaves through an open edge.
bool AcrossJoins(int topology, int w, int h, int& x, int& y)
{
    // The suffix of a Klein topology names the axis whose crossing mirrors, not the only axis that
    // is joined: KleinUD joins left and right straight and KleinLR joins up and down straight, so
    // both appear in both lists.
    const bool lr = topology == PillerLR || topology == Torus || topology == KleinUD || topology == MobiusLR
        || topology == KleinLR;
    const bool lrFlip = topology == MobiusLR || topology == KleinLR;
    const bool ud = topology == PillerUD || topology == Torus || topology == KleinLR || topology == MobiusUD
        || topology == KleinUD;
    const bool udFlip = topology == MobiusUD || topology == KleinUD;
    // A mirrored y that was outside stays outside: -1 becomes h and h becomes -1. The second half
    // therefore still handles a corner. KleinLR at (-1, -1) on 16 x 16 goes to x = 15, y = 16,
    // then y wraps to 0, giving (15, 0).
    if (x < 0 || x >= w) {
        if (!lr)
            return false;
        // Adding one width before the remainder keeps the operand non-negative. That is enough for
        // ring coordinates, which run from -1 to w.
        x = (x + w) % w;
        if (lrFlip)
            y = h - 1 - y;
    }
    // By now x lies inside the grid, so mirroring it gives a valid column. KleinUD at (-1, -1) on
    // 16 x 16 becomes (15, 15) after the wraps and (0, 15) after the mirror. On MobiusLR a corner
    // leaves here through the open top or bottom.
    if (y < 0 || y >= h) {
        if (!ud)
            return false;
        y = (y + h) % h;
        if (udFlip)
            x = w - 1 - x;
    }
    return true;
}

} // namespace

TEST(Topology, TextTables)
{
    // The position in these arrays is the topology's numeric value, so reordering either the enum
    // or the tables fails the test. The texts are written out instead of derived, which also
    // catches a change of spelling.
    const char* keywords[]
        = { "PLAIN", "PILLERLR", "PILLERUD", "TORUS", "MOBIUSLR", "MOBIUSUD", "KLEINLR", "KLEINUD" };
    const char* names[] = { "Plain", "Piller(LR)", "Piller(UD)", "Torus", "Mobius(LR)", "Mobius(UD)",
        "Klein(LR)", "Klein(UD)" };
    const char* labels[] = { "Plain", "Piller(connect LR)", "Piller(connect UD)", "Torus",
        "Mobius(connect LR)", "Mobius(connect UD)", "Klein(torsion LR)", "Klein(tosion UD)" };
    for (int t = 0; t < kTopologyCount; ++t) {
        EXPECT_STREQ(kTopologyKeywords[t], keywords[t]);
        EXPECT_STREQ(kTopologyNames[t], names[t]);
        EXPECT_STREQ(kTopologyLabels[t], labels[t]);
        EXPECT_EQ(TopologyFromKeyword(keywords[t]), t);
    }
    // Keyword lookup is exact: lower or mixed case, a leading or trailing space and a mere prefix
    // such as KLEIN give -1 instead of a near match.
    for (const char* bad : { "", "plain", "TORUS ", " TORUS", "KLEIN", "Torus" })
        EXPECT_EQ(TopologyFromKeyword(bad), -1) << '"' << bad << '"';
}

// A quarter turn carries the left and right edges to the top and bottom, so the joins must change
// axis with them. The mapping is its own inverse, which lets a turn and its opposite restore the
// label.
TEST(Topology, TurnedTopologySwapsTheLeftRightAndUpDownVariants)
{
    const std::pair<Topology, Topology> pairs[]
        = { { Plain, Plain }, { PillerLR, PillerUD }, { PillerUD, PillerLR }, { Torus, Torus },
              { MobiusLR, MobiusUD }, { MobiusUD, MobiusLR }, { KleinLR, KleinUD }, { KleinUD, KleinLR } };
    for (auto [from, to] : pairs)
        EXPECT_EQ(TurnedTopology(from), to) << kTopologyKeywords[from];
}

class FillRingTest : public testing::TestWithParam<int> { };

TEST_P(FillRingTest, EveryRingCellIsTheCellAcrossTheJoins)
{
    const int topology = GetParam();
    // The two non-square sizes expose a mix-up of width and height that a 16 x 16 grid would hide.
    for (auto [w, h] : { std::pair { 16, 16 }, std::pair { 21, 17 }, std::pair { 16, 33 } }) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::mt19937 rng(static_cast<unsigned>(topology * 100 + w + h));
        CCellGrid g;
        g.Resize(w, h); // the ring comes out Empty
        g.m_topology = static_cast<Topology>(topology);
        RandomizeCells(g, rng, { 30, 20, 20, 20 });
        // A snapshot of the interior, column after column with h cells each, so column x starts at
        // x * h. It is compared after the fill to show that the interior was left alone.
        std::vector<std::uint8_t> interior;
        for (int x = 0; x < w; ++x)
            interior.insert(interior.end(), g.Column(x), g.Column(x) + h);

        g.FillRing();
        const CellBuffer& c = g.Cells();
        for (int x = -1; x <= w; ++x) {
            for (int y = -1; y <= h; ++y) {
                const bool ring = x < 0 || x >= w || y < 0 || y >= h;
                if (!ring)
                    continue;
                // AcrossJoins rewrites its coordinates in place, so it gets copies and the loop
                // variables keep naming the ring cell under test.
                int sx = x, sy = y;
                const std::uint8_t expected
                    = AcrossJoins(topology, w, h, sx, sy) ? c.Column(sx)[sy] : std::uint8_t { Empty };
                ASSERT_EQ(c.Column(x)[y], expected) << "ring cell (" << x << ", " << y << ")";
            }
        }
        // Only the ring was written.
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(std::memcmp(g.Column(x), interior.data() + static_cast<std::size_t>(x) * h, h), 0) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, FillRingTest, testing::Range(0, kTopologyCount), TopologyName);

namespace {

// One ring cell and the interior cell it must hold after FillRing, on a 16 x 16 grid whose cells
// are all different enough to tell apart (x * 16 + y, for this test only).
struct RingCase {
    // The ring coordinates use -1 and 16 for the places just outside a 16 x 16 grid; a coordinate
    // from 0 to 15 runs along an edge.
    Topology topology;
    int ringX, ringY;
    int fromX, fromY; // -1, -1: stays Empty
};

// Sits in the same namespace as RingCase so that GoogleTest finds it by argument-dependent lookup
// and prints the case in words instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const RingCase& c)
{
    return os << kTopologyKeywords[c.topology] << " (" << c.ringX << ", " << c.ringY << ")";
}

class RingCell : public testing::TestWithParam<RingCase> { };

} // namespace

TEST_P(RingCell, HoldsTheJoinedInteriorCell)
{
    const RingCase& c = GetParam();
    CCellGrid g;
    // 16 x 16 is exactly 256 cells, so x * 16 + y runs from 0 to 255 and gives each cell its own
    // byte. A larger grid would repeat values. KleinLR's ring cell (-1, -1), for example, must
    // hold 15 * 16 + 0 = 240.
    g.Resize(16, 16);
    g.m_topology = c.topology;
    // FillRing copies bytes as they are, so distinct values pin down exactly which cell was copied.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            g.Column(x)[y] = static_cast<std::uint8_t>(x * 16 + y);
    g.FillRing();
    const std::uint8_t expected = c.fromX < 0 ? 0 : static_cast<std::uint8_t>(c.fromX * 16 + c.fromY);
    // The casts to int make a failure print numbers instead of characters.
    EXPECT_EQ(int(g.Cells().Column(c.ringX)[c.ringY]), int(expected));
    g.Clear(); // back to valid states before the grid is destroyed
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Corners, RingCell, testing::Values(
    RingCase { Torus, -1, -1, 15, 15 }, RingCase { Torus, 16, -1, 0, 15 },
    RingCase { Torus, -1, 16, 15, 0 }, RingCase { Torus, 16, 16, 0, 0 },
    RingCase { KleinLR, -1, -1, 15, 0 }, RingCase { KleinLR, 16, -1, 0, 0 },
    RingCase { KleinLR, -1, 16, 15, 15 }, RingCase { KleinLR, 16, 16, 0, 15 },
    RingCase { KleinUD, -1, -1, 0, 15 }, RingCase { KleinUD, 16, -1, 15, 15 },
    RingCase { KleinUD, -1, 16, 0, 0 }, RingCase { KleinUD, 16, 16, 15, 0 },
    RingCase { MobiusLR, -1, 0, 15, 15 }, RingCase { MobiusLR, 16, 0, 0, 15 },
    RingCase { MobiusLR, 3, -1, -1, -1 }, RingCase { MobiusLR, -1, -1, -1, -1 },
    RingCase { MobiusLR, 16, 16, -1, -1 },
    RingCase { MobiusUD, 0, -1, 15, 15 }, RingCase { MobiusUD, 0, 16, 15, 0 },
    RingCase { MobiusUD, -1, 3, -1, -1 }, RingCase { MobiusUD, 16, -1, -1, -1 },
    RingCase { PillerLR, -1, 5, 15, 5 }, RingCase { PillerLR, 16, -1, -1, -1 },
    RingCase { PillerUD, 5, -1, 5, 15 }, RingCase { PillerUD, -1, 16, -1, -1 },
    RingCase { Plain, -1, 5, -1, -1 }, RingCase { Plain, 16, 16, -1, -1 }));
// clang-format on

namespace {

// Live cells of a 16 x 16 grid before and after one B3/S23 step.
struct CrossingCase {
    Topology topology;
    // The lists tell apart cells that stayed alive from cells born in the step; a cell in neither
    // list must be Empty.
    std::vector<std::pair<int, int>> survivors;
    std::vector<std::pair<int, int>> newborns;
};

std::ostream& operator<<(std::ostream& os, const CrossingCase& c)
{
    return os << kTopologyKeywords[c.topology];
}

// Compares the exact state of all 256 cells, so an unwanted birth fails as well as a missing cell.
// EXPECT keeps going after a mismatch and so shows the whole wrong pattern.
void ExpectLiveCells(const CCellGrid& g, const CrossingCase& c)
{
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            CellState expected = Empty;
            for (auto [sx, sy] : c.survivors)
                if (sx == x && sy == y)
                    expected = Survivor;
            for (auto [nx, ny] : c.newborns)
                if (nx == x && ny == y)
                    expected = Newborn;
            EXPECT_EQ(g.GetCell(x, y), expected) << "(" << x << ", " << y << ")";
        }
    }
}

class BlockAcrossTheSides : public testing::TestWithParam<CrossingCase> { };
class FourCorners : public testing::TestWithParam<CrossingCase> { };

// Two vertical pairs on opposite sides. A straight left-right join makes them a 2 x 2 block where
// each cell has three neighbours; with open sides each cell has one neighbour and dies.
const std::vector<std::pair<int, int>> kSplitBlock = { { 15, 0 }, { 15, 1 }, { 0, 0 }, { 0, 1 } };
// Where both axes are joined the four corners meet at one point and form a block, with or without
// a mirror. With a single joined axis, or none, no corner has more than one live neighbour.
const std::vector<std::pair<int, int>> kCorners = { { 0, 0 }, { 15, 0 }, { 0, 15 }, { 15, 15 } };

} // namespace

TEST_P(BlockAcrossTheSides, OneStep)
{
    CCellGrid g;
    g.Resize(16, 16);
    g.m_topology = GetParam().topology;
    for (auto [x, y] : kSplitBlock)
        g.SetCell(x, y, Newborn);
    // FillRing is not called here, so the step itself has to bring in the cells across the joins.
    // No rule is set either: the expected lists hold for B3/S23 on a newly made grid.
    g.Evolve(1);
    ExpectLiveCells(g, GetParam());
}

// On KleinLR the mirror pulls the pairs apart. Cell (0, 15) sees (15, 0) and (15, 1) across the
// side and (0, 0) across the bottom, so it is born. Cell (0, 0) keeps two neighbours, (0, 1) and
// (15, 0), and survives, while (0, 1) has one and dies.
INSTANTIATE_TEST_SUITE_P(AllTopologies, BlockAcrossTheSides,
    testing::Values(CrossingCase { Plain, {}, {} }, CrossingCase { PillerLR, kSplitBlock, {} },
        CrossingCase { PillerUD, {}, {} }, CrossingCase { Torus, kSplitBlock, {} },
        CrossingCase { MobiusLR, {}, {} }, CrossingCase { MobiusUD, {}, {} },
        CrossingCase { KleinLR, { { 15, 0 }, { 0, 0 } }, { { 15, 15 }, { 0, 15 } } },
        CrossingCase { KleinUD, kSplitBlock, {} }));

TEST_P(FourCorners, OneStep)
{
    CCellGrid g;
    g.Resize(16, 16);
    g.m_topology = GetParam().topology;
    for (auto [x, y] : kCorners)
        g.SetCell(x, y, Newborn);
    g.Evolve(1);
    ExpectLiveCells(g, GetParam());
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, FourCorners,
    testing::Values(CrossingCase { Plain, {}, {} }, CrossingCase { PillerLR, {}, {} },
        CrossingCase { PillerUD, {}, {} }, CrossingCase { Torus, kCorners, {} },
        CrossingCase { MobiusLR, {}, {} }, CrossingCase { MobiusUD, {}, {} },
        CrossingCase { KleinLR, kCorners, {} }, CrossingCase { KleinUD, kCorners, {} }));

namespace {

struct WrapCase {
    std::int64_t a;
    std::int32_t n;
    // The remainder is in 0 to n - 1, and parity is the low bit of the quotient rounded down. For
    // a = -11, n = 5 the quotient is -3, so the result is 4 and the parity 1.
    std::int32_t result, parity;
};

std::ostream& operator<<(std::ostream& os, const WrapCase& c)
{
    return os << "WrapIndex(" << c.a << ", " << c.n << ")";
}

class WrapIndexTable : public testing::TestWithParam<WrapCase> { };

} // namespace

TEST_P(WrapIndexTable, ResultAndParity)
{
    const WrapCase& c = GetParam();
    // 42 is no possible parity, so the check fails if the call leaves the variable unwritten. It
    // is set again before the 32-bit call for the same reason.
    std::int32_t parity = 42;
    EXPECT_EQ(WrapIndex(c.a, c.n, &parity), c.result);
    EXPECT_EQ(parity, c.parity);
    EXPECT_EQ(WrapIndex(c.a, c.n), c.result);
    // Values that fit are tried again with a 32-bit argument, which must agree with the 64-bit
    // one. The larger sums are left out because the cast would change them.
    if (c.a >= INT32_MIN && c.a <= INT32_MAX) {
        const auto a32 = static_cast<std::int32_t>(c.a);
        parity = 42;
        EXPECT_EQ(WrapIndex(a32, c.n, &parity), c.result) << "32-bit";
        EXPECT_EQ(parity, c.parity) << "32-bit";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, WrapIndexTable, testing::Values(
    WrapCase { -11, 5, 4, 1 }, WrapCase { -10, 5, 0, 0 }, WrapCase { -6, 5, 4, 0 }, WrapCase { -5, 5, 0, 1 },
    WrapCase { -1, 5, 4, 1 }, WrapCase { 0, 5, 0, 0 }, WrapCase { 4, 5, 4, 0 }, WrapCase { 5, 5, 0, 1 },
    WrapCase { 7, 5, 2, 1 }, WrapCase { 10, 5, 0, 0 },
    WrapCase { -16, 16, 0, 1 }, WrapCase { -17, 16, 15, 0 }, WrapCase { 31, 16, 15, 1 },
    WrapCase { -1, 1, 0, 1 }, WrapCase { 3, 1, 0, 1 },
    // The 32-bit extremes: INT32_MIN = -2^31 = -429496730 * 5 + 2 = -2^27 * 16.
    WrapCase { INT32_MIN, 5, 2, 0 }, WrapCase { INT32_MAX, 5, 2, 1 },
    WrapCase { INT32_MIN, 16, 0, 0 }, WrapCase { INT32_MIN + 1, 16, 1, 0 }, WrapCase { INT32_MAX, 16, 15, 1 },
    WrapCase { INT32_MIN, INT32_MAX, INT32_MAX - 1, 0 }, WrapCase { INT32_MAX, INT32_MAX, 0, 1 },
    WrapCase { INT32_MIN, 32000, 4352, 1 }, WrapCase { INT32_MAX, 32000, 27647, 0 },
    // Sums of two 32-bit values, as Move forms them: 2147483666 = 107374183 * 20 + 6,
    // -2147483649 = -134217729 * 16 + 15, 4294967294 = 134217 * 32000 + 23294,
    // -2^32 = -858993460 * 5 + 4.
    WrapCase { std::int64_t { INT32_MAX } + 19, 20, 6, 1 },
    WrapCase { std::int64_t { INT32_MIN } - 1, 16, 15, 1 },
    WrapCase { 2 * std::int64_t { INT32_MAX }, 32000, 23294, 1 },
    WrapCase { 2 * std::int64_t { INT32_MIN }, 5, 4, 0 }));
// clang-format on

TEST(WrapIndex, NonPositiveExtentGivesZeroAndLeavesParity)
{
    // These extents must be caught before any division: zero has no quotient, and INT32_MIN / -1
    // does not fit in 32 bits.
    for (auto [a, n] : { std::pair { 3, 0 }, std::pair { 3, -2 }, std::pair { INT32_MIN, -1 },
             std::pair { -7, INT32_MIN } }) {
        // Here 42 has to survive, the opposite of the table test: with no valid extent the
        // caller's parity stays as it was.
        std::int32_t parity = 42;
        EXPECT_EQ(WrapIndex(a, n, &parity), 0) << a << ", " << n;
        EXPECT_EQ(parity, 42) << a << ", " << n;
        // Widening before the multiplication matters, since INT32_MIN * 3 does not fit in 32 bits.
        // It also sends the same extents through the call with a 64-bit index.
        EXPECT_EQ(WrapIndex(std::int64_t { a } * 3, n, &parity), 0) << a << ", " << n;
        EXPECT_EQ(parity, 42) << a << ", " << n;
    }
}
