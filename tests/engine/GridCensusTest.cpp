// TakeCensus: the counts by state against a plain count, births and deaths of a step, and what the
// hash tells apart.
#include "GridCensus.h"

#include "CCellGrid.h"
#include "PatternText.h"
#include "RandomGrid.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(GridCensus, CountsEveryStateOnGridsOfAnyShape)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 12; ++i) {
        RandomGridParams params;
        params.maxWidth = 700;
        params.maxHeight = 90;
        auto grid = MakeRandomGrid(rng, params);
        std::int64_t counts[kCellStateCount] = {};
        for (int x = 0; x < grid->m_width; ++x)
            for (int y = 0; y < grid->m_height; ++y)
                ++counts[grid->GetCell(x, y)];
        const GridCensus c = TakeCensus(*grid);
        EXPECT_EQ(c.newborn, counts[Newborn]) << i;
        EXPECT_EQ(c.survivor, counts[Survivor]) << i;
        EXPECT_EQ(c.wallLife, counts[WallLife]) << i;
        EXPECT_EQ(c.Population(), counts[Newborn] + counts[Survivor] + counts[WallLife]);
    }
}

TEST(GridCensus, BirthsAndDeathsOfASoupStepAddUp)
{
    std::mt19937 rng(5);
    auto grid = MakeRandomGrid(rng, ShapeParams(333, 211, Torus));
    for (int step = 0; step < 5; ++step) {
        auto before = grid->Clone();
        const GridCensus a = TakeCensus(*grid);
        grid->Evolve(1);
        const StepChange change = ChangeOfStep(a, TakeCensus(*grid));
        std::int64_t births = 0;
        std::int64_t deaths = 0;
        for (int x = 0; x < grid->m_width; ++x) {
            for (int y = 0; y < grid->m_height; ++y) {
                const int was = before->GetCell(x, y);
                const int now = grid->GetCell(x, y);
                births += was == Empty && now == Newborn;
                deaths += (was == Newborn || was == Survivor) && now == Empty;
            }
        }
        EXPECT_EQ(change.births, births) << step;
        EXPECT_EQ(change.deaths, deaths) << step;
        EXPECT_EQ(change.population - a.Population(), births - deaths) << step;
    }
}

TEST(GridCensus, HashIgnoresNewbornVersusSurvivorAndSeesEverythingElse)
{
    CCellGrid grid;
    grid.Resize(40, 37);
    PlacePattern(grid, 3, 4, { "OOO", "#.O" });
    grid.SetCell(20, 36, WallLife);
    const std::uint64_t hash = TakeCensus(grid).hash;

    auto survivors = grid.Clone();
    survivors->SetCell(3, 4, Survivor);
    EXPECT_EQ(TakeCensus(*survivors).hash, hash);

    const struct {
        int x, y;
        CellState state;
    } changes[] = { { 3, 4, Empty }, { 3, 5, Newborn }, { 3, 5, Empty }, { 20, 36, Wall },
        { 39, 36, Newborn }, { 0, 0, Wall } };
    for (const auto& c : changes) {
        auto changed = grid.Clone();
        changed->SetCell(c.x, c.y, c.state);
        EXPECT_NE(TakeCensus(*changed).hash, hash) << c.x << ", " << c.y;
    }
    auto moved = grid.Clone();
    moved->Move(1, 0);
    EXPECT_NE(TakeCensus(*moved).hash, hash);
    auto wider = grid.Clone();
    wider->Resize(41, 37);
    EXPECT_NE(TakeCensus(*wider).hash, hash) << "an empty column more";
}

// The census runs on the step's threads: any number of them gives the same result.
TEST(GridCensus, SameOnAnyNumberOfThreads)
{
    std::mt19937 rng(9);
    auto grid = MakeRandomGrid(rng, ShapeParams(1500, 900, Plain));
    SetStepThreads(1);
    const GridCensus one = TakeCensus(*grid);
    SetStepThreads(7);
    const GridCensus seven = TakeCensus(*grid);
    SetStepThreads(0);
    EXPECT_EQ(one.hash, seven.hash);
    EXPECT_EQ(one.newborn, seven.newborn);
    EXPECT_EQ(one.survivor, seven.survivor);
}

} // namespace
