// CSettlementDetector fed generation by generation: what settles, from when, with which period and
// move, and that a hash collision alone never makes a settlement.
#include "CSettlementDetector.h"

#include "CCellGrid.h"
#include "PatternText.h"

#include <gtest/gtest.h>

namespace {

// Feeds the start and then up to `limit` generations; the generation at which it settled, or -1.
std::int64_t RunUntilSettled(CCellGrid& grid, CSettlementDetector& detector, int limit)
{
    if (detector.Feed(grid, TakeCensus(grid)))
        return grid.m_generation;
    for (int i = 0; i < limit; ++i) {
        grid.Evolve(1);
        if (detector.Feed(grid, TakeCensus(grid)))
            return grid.m_generation;
    }
    return -1;
}

struct SettleCase {
    const char* name;
    Topology topology;
    std::vector<std::string> rows;
    bool moving;
    SettledKind kind;
    std::int64_t from;
    std::int64_t period;
    std::int32_t dx;
    std::int32_t dy;
};

class Settles : public testing::TestWithParam<SettleCase> { };

TEST_P(Settles, WithTheExpectedStateAndStart)
{
    const SettleCase& c = GetParam();
    CCellGrid grid;
    grid.Resize(16, 16);
    grid.m_topology = c.topology;
    PlacePattern(grid, 6, 6, c.rows);
    grid.SetGeneration(100);
    CSettlementDetector detector(1000, c.moving);
    const std::int64_t at = RunUntilSettled(grid, detector, 400);
    ASSERT_NE(at, -1);
    const Settlement& s = detector.Result();
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.from, 100 + c.from);
    EXPECT_EQ(s.period, c.period);
    EXPECT_EQ(s.dx, c.dx);
    EXPECT_EQ(s.dy, c.dy);
    // Confirmed one period after the first repeat is seen, not later.
    EXPECT_EQ(at, s.from + 2 * s.period);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Patterns, Settles, testing::Values(
    SettleCase { "Block", Plain, { "OO", "OO" }, false, SettledKind::Still, 0, 1, 0, 0 },
    SettleCase { "Blinker", Plain, { "OOO" }, false, SettledKind::Periodic, 0, 2, 0, 0 },
    // Three cells of a block: the fourth is born in the first generation.
    SettleCase { "PreBlock", Plain, { "OO", "O." }, false, SettledKind::Still, 1, 1, 0, 0 },
    // A domino dies at once.
    SettleCase { "Domino", Plain, { "OO" }, false, SettledKind::Empty, 1, 1, 0, 0 },
    SettleCase { "Glider", Torus, { ".O.", "..O", "OOO" }, false, SettledKind::Periodic, 0, 64, 0, 0 },
    SettleCase { "GliderMoving", Torus, { ".O.", "..O", "OOO" }, true, SettledKind::Periodic, 0, 4, 1, 1 },
    SettleCase { "BlinkerMovingMode", Torus, { "OOO" }, true, SettledKind::Periodic, 0, 2, 0, 0 },
    // On a plain grid the glider ends as a block in the corner.
    SettleCase { "GliderIntoTheCorner", Plain, { ".O.", "..O", "OOO" }, false, SettledKind::Still, 31, 1, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(SettlementDetector, LongerPeriodsThanTheLimitAreNotReported)
{
    CCellGrid grid;
    grid.Resize(16, 16);
    grid.m_topology = Torus;
    PlacePattern(grid, 6, 6, { ".O.", "..O", "OOO" });
    CSettlementDetector detector(63);
    EXPECT_EQ(RunUntilSettled(grid, detector, 400), -1) << "the glider's period here is 64";
}

// Every hash the same: each generation is a candidate, and only the cells decide.
TEST(SettlementDetector, ForcedHashCollisionIsCaughtByTheCells)
{
    CSettlementDetector::SetHashHook([](std::uint64_t, std::int64_t) { return std::uint64_t { 42 }; });
    CCellGrid grid;
    grid.Resize(64, 64);
    PlacePattern(grid, 2, 2, { ".O.", "..O", "OOO" });
    CSettlementDetector detector;
    const std::int64_t flying = RunUntilSettled(grid, detector, 100);

    CCellGrid block;
    PlacePattern(block, 2, 2, { "OO", "OO" });
    CSettlementDetector blockDetector;
    const std::int64_t still = RunUntilSettled(block, blockDetector, 10);
    CSettlementDetector::SetHashHook(nullptr);

    EXPECT_EQ(flying, -1) << "a flying glider is not settled, whatever its hash";
    EXPECT_EQ(still, 2);
    EXPECT_EQ(blockDetector.Result().kind, SettledKind::Still);
}

TEST(SettlementDetector, AGapInTheGenerationsStartsOver)
{
    CCellGrid grid;
    PlacePattern(grid, 5, 5, { "OOO" });
    CSettlementDetector detector;
    detector.Feed(grid, TakeCensus(grid));
    grid.Evolve(1);
    detector.Feed(grid, TakeCensus(grid));
    grid.Evolve(2); // not fed
    std::int64_t settledAt = -1;
    for (int i = 0; i < 6 && settledAt < 0; ++i) {
        if (detector.Feed(grid, TakeCensus(grid)))
            settledAt = grid.m_generation;
        grid.Evolve(1);
    }
    EXPECT_EQ(settledAt, 7);
    EXPECT_EQ(detector.Result().from, 3) << "the first generation fed after the gap";
}

} // namespace
