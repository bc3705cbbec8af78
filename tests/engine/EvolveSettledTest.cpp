// EvolveSettled gives exactly the grid and generation of plain stepping, skips the cycles of a
// settled grid, reports every stepped generation when asked, and stops where a poller says.
#include "EvolveSettled.h"

#include "CCellGrid.h"
#include "CEvolvePoller.h"
#include "PatternText.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The generator is seeded on the spot, so one size, topology and seed give the same start on every
// run, and a failure can be repeated from the seed in its message.
std::unique_ptr<CCellGrid> Soup(int size, Topology topology, unsigned seed)
{
    std::mt19937 rng(seed);
    RandomGridParams params = ShapeParams(size, size, topology);
    params.randomRule = false;
    params.mix = CellMix { 30, 0, 0, 0 };
    return MakeRandomGrid(rng, params);
}

// Soups that settle within the run, and run lengths that end inside a cycle and on its boundary.
TEST(EvolveSettled, SameGridAsPlainSteppingAfterTheJump)
{
    const struct {
        int size;
        Topology topology;
        unsigned seed;
        std::int64_t steps;
    } cases[] = {
        { 32, Torus, 1, 5000 },
        { 32, Torus, 2, 7777 },
        { 40, Plain, 3, 6001 },
        { 24, KleinLR, 4, 3333 },
        { 32, Torus, 5, 17 },
    };
    for (const auto& c : cases) {
        auto jumped = Soup(c.size, c.topology, c.seed);
        // The copy is taken before EvolveSettled runs, since that call changes the grid it is
        // given.
        auto stepped = jumped->Clone();
        const SettledRun run = EvolveSettled(*jumped, c.steps);
        stepped->Evolve(static_cast<std::int32_t>(c.steps));
        EXPECT_EQ(run.done, c.steps);
        EXPECT_FALSE(run.stopped);
        EXPECT_EQ(GridDifference(*stepped, *jumped), "") << "seed " << c.seed;
        EXPECT_DOUBLE_EQ(jumped->m_density, stepped->m_density) << "seed " << c.seed;
    }
}

TEST(EvolveSettled, ABillionGenerationsOfABlinkerFieldEndAtOnce)
{
    CCellGrid grid;
    grid.Resize(200, 200);
    // The starts run 4, 10, ... 184, so there are 31 x 31 = 961 blinkers. A step of 6 leaves three
    // empty cells between neighbours in either phase, enough that none disturbs another and the
    // whole field has period 2.
    for (int y = 4; y < 190; y += 6)
        for (int x = 4; x < 190; x += 6)
            PlacePattern(grid, x, y, { "OOO" });
    grid.SetGeneration(7);
    auto expected = grid.Clone();
    // One step stands for the whole run: 1000000001 = 2 x 500000000 + 1, so the field ends in its
    // other phase. The generation is then set by hand, because this step leaves it at 8.
    expected->Evolve(1); // 1e9 + 1 is odd
    expected->SetGeneration(7 + 1000000001);

    const auto start = std::chrono::steady_clock::now();
    const SettledRun run = EvolveSettled(grid, 1000000001);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.settlement.kind, SettledKind::Periodic);
    EXPECT_EQ(run.settlement.period, 2);
    EXPECT_EQ(run.done, 1000000001);
    EXPECT_EQ(GridDifference(*expected, grid), "");
    EXPECT_LT(seconds, 60.0) << "plain stepping would take hours";
}

TEST(EvolveSettled, UntilSettledStopsThereAndReportsEveryGeneration)
{
    // Three cells of a block: the missing corner is born in generation 1, which gives 4 live
    // cells, one birth and no deaths. The block holds from there on, so the settlement dates from
    // 1 although the run goes on to generation 3.
    CCellGrid grid;
    PlacePattern(grid, 10, 10, { "OO", "O." });
    std::vector<StepChange> changes;
    SettledRunOptions options;
    options.untilSettled = true;
    // The lambda keeps a reference to changes, which must outlive every run that uses these
    // options.
    options.onGeneration = [&](const CCellGrid&, const StepChange& c) { changes.push_back(c); };
    const SettledRun run = EvolveSettled(grid, 1000, options);
    EXPECT_EQ(run.settlement.kind, SettledKind::Still);
    EXPECT_EQ(run.settlement.from, 1);
    EXPECT_EQ(run.done, 3);
    EXPECT_EQ(grid.m_generation, 3);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].population, 4);
    EXPECT_EQ(changes[0].births, 1);
    EXPECT_EQ(changes[0].deaths, 0);
    EXPECT_EQ(changes[2].births, 0);

    CCellGrid soup;
    soup.Resize(64, 64);
    PlacePattern(soup, 30, 30, { ".OO", "OO.", ".O." }); // an R-pentomino, far from settled
    const SettledRun unsettled = EvolveSettled(soup, 50, options);
    EXPECT_EQ(unsettled.settlement.kind, SettledKind::No);
    EXPECT_EQ(unsettled.done, 50);
    // The second run reuses the options and adds to the same vector: 3 + 50 = 53.
    EXPECT_EQ(changes.size(), 53u);
}

class StopAfter : public CEvolvePoller {
public:
    explicit StopAfter(int polls)
        : m_polls(polls)
    {
    }
    bool Poll(std::int64_t done, std::int64_t total) override
    {
        EXPECT_LE(done, total);
        // The count goes up before the comparison, so StopAfter(2) lets two polls pass and stops
        // the run at the third.
        return ++m_seen > m_polls;
    }

private:
    int m_polls;
    int m_seen = 0;
};

TEST(EvolveSettled, APollerStopsTheRunAtAWholeGeneration)
{
    auto grid = Soup(1024, Torus, 8);
    auto model = grid->Clone();
    StopAfter poller(2);
    SettledRunOptions options;
    options.poller = &poller;
    const SettledRun run = EvolveSettled(*grid, 1000000, options);
    EXPECT_TRUE(run.stopped);
    EXPECT_GT(run.done, 0);
    EXPECT_LT(run.done, 1000000);
    // Where the run stops is not known beforehand, so the untouched copy is stepped by the number
    // of generations reported and must then match.
    model->Evolve(static_cast<std::int32_t>(run.done));
    EXPECT_EQ(GridDifference(*model, *grid), "");
}

} // namespace
