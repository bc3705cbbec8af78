// CRunWatch across many calls, as the window's run ticks: the same cells and counts as plain
// stepping, a settlement seen across ticks and stopped at, the reset after an edit, the texts.
#include "CRunWatch.h"

#include "CCellGrid.h"
#include "CEvolvePoller.h"
#include "PatternText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool SameCells(const CCellGrid& a, const CCellGrid& b)
{
    for (int x = 0; x < a.m_width; ++x)
        for (int y = 0; y < a.m_height; ++y)
            if (a.GetCell(x, y) != b.GetCell(x, y))
                return false;
    return true;
}

const std::vector<std::string> kRPentomino = { ".OO", "OO.", ".O." };

} // namespace

TEST(RunWatch, StepsAsEvolveAndReportsEachGeneration)
{
    CCellGrid watched;
    CCellGrid plain;
    watched.Resize(48, 48);
    plain.Resize(48, 48);
    PlacePattern(watched, 20, 20, kRPentomino);
    PlacePattern(plain, 20, 20, kRPentomino);
    CRunWatch watch;
    std::vector<StepChange> changes;
    for (int tick = 0; tick < 10; ++tick)
        watch.Step(watched, 3, false, [&](const CCellGrid&, const StepChange& c) { changes.push_back(c); });
    plain.Evolve(30);
    EXPECT_TRUE(SameCells(watched, plain));
    EXPECT_EQ(watched.m_generation, 30);
    ASSERT_EQ(changes.size(), 30u);
    EXPECT_EQ(changes[0].population, 6); // the R-pentomino's first successor
    EXPECT_EQ(changes[0].births, 2);
    EXPECT_EQ(changes[0].deaths, 1);
    EXPECT_EQ(changes.back().population, TakeCensus(plain).Population());
}

TEST(RunWatch, StopsAtASettlementSeenAcrossTicks)
{
    CCellGrid grid;
    PlacePattern(grid, 10, 10, { "OOO" });
    grid.SetGeneration(1000);
    CRunWatch watch;
    std::int64_t total = 0;
    for (int tick = 0; tick < 20 && !watch.Settled(); ++tick)
        total += watch.Step(grid, 1, true);
    ASSERT_TRUE(watch.Settled());
    EXPECT_EQ(watch.Result().kind, SettledKind::Periodic);
    EXPECT_EQ(watch.Result().period, 2);
    EXPECT_EQ(SettlementText(watch.Result()), "Periodic with period 2 from generation 1000");
    EXPECT_EQ(total, 4);
    // Settled: nothing more is stepped while stopping is asked for.
    EXPECT_EQ(watch.Step(grid, 10, true), 0);
    EXPECT_EQ(watch.Step(grid, 10, false), 10);
}

TEST(RunWatch, ResetForgetsTheRunBeforeAnEdit)
{
    CCellGrid grid;
    PlacePattern(grid, 10, 10, { "OO", "OO" });
    CRunWatch watch;
    EXPECT_EQ(watch.Step(grid, 5, true), 2); // confirmed one period after the repeat
    ASSERT_TRUE(watch.Settled());
    EXPECT_EQ(SettlementText(watch.Result()), "Still from generation 0");
    grid.SetCell(30, 30, Newborn); // a lone cell: dies at once
    watch.Reset();
    EXPECT_FALSE(watch.Settled());
    watch.Step(grid, 10, true);
    ASSERT_TRUE(watch.Settled());
    EXPECT_EQ(watch.Result().kind, SettledKind::Still); // the block stays
    EXPECT_EQ(watch.Result().from, 3); // from the generation after the edit, not from 0
}

TEST(RunWatch, AGridSteppedElsewhereStartsTheWatchOver)
{
    CCellGrid grid;
    PlacePattern(grid, 10, 10, kRPentomino);
    CRunWatch watch;
    watch.Step(grid, 2, true);
    grid.Evolve(5); // not through the watch: its census is stale
    std::vector<StepChange> changes;
    watch.Step(grid, 1, true, [&](const CCellGrid&, const StepChange& c) { changes.push_back(c); });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].population, TakeCensus(grid).Population());
}

TEST(RunWatch, ThePollerStopsAtAWholeGeneration)
{
    struct StopAt : CEvolvePoller {
        bool Poll(std::int64_t done, std::int64_t) override { return done == 3; }
    } poller;
    CCellGrid grid;
    PlacePattern(grid, 10, 10, kRPentomino);
    CRunWatch watch;
    EXPECT_EQ(watch.Step(grid, 100, true, {}, &poller), 3);
    EXPECT_EQ(grid.m_generation, 3);
}

TEST(RunWatch, SettlementTexts)
{
    EXPECT_EQ(SettlementText({}), "");
    EXPECT_EQ(SettlementText({ SettledKind::Empty, 12, 1 }), "Empty from generation 12");
    EXPECT_EQ(SettlementText({ SettledKind::Periodic, 5, 4, 1, -1 }),
        "Periodic with period 4 from generation 5, moving 1 -1");
}
