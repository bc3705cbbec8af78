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
        EXPECT_EQ(c.wall, counts[Wall]) << i;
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

// EvolveCounted is Evolve(1) and TakeCensus in one pass, on every topology, path and thread count.
// A counted step's grid and census against a plain step's grid and the census taken of it.
void ExpectCountedAsStepped(const CCellGrid& counted, const GridCensus& census, const CCellGrid& stepped,
    const GridCensus& expected, const std::string& where)
{
    EXPECT_EQ(GridDifference(stepped, counted), "") << where;
    EXPECT_EQ(counted.m_density, stepped.m_density) << where;
    EXPECT_EQ(census.hash, expected.hash) << where;
    EXPECT_EQ(census.newborn, expected.newborn) << where;
    EXPECT_EQ(census.survivor, expected.survivor) << where;
    EXPECT_EQ(census.wallLife, expected.wallLife) << where;
}

TEST(GridCensus, EvolveCountedIsAStepAndACensus)
{
    std::mt19937 rng(31);
    const StepPath paths[] = { StepPath::Plain, StepPath::Ssse3, StepPath::Avx2 };
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        auto grid = MakeRandomGrid(rng,
            ShapeParams(std::uniform_int_distribution(16, 200)(rng),
                std::uniform_int_distribution(16, 300)(rng), topology));
        for (const StepPath path : paths) {
            for (const int threads : { 1, 3 }) {
                SetStepPath(path);
                SetStepThreads(threads);
                auto counted = grid->Clone();
                auto stepped = grid->Clone();
                const GridCensus census = counted->EvolveCounted(TakeCensus(*counted));
                stepped->Evolve(1);
                SetStepPath(StepPath::Plain);
                const GridCensus expected = TakeCensus(*stepped);
                SetStepPath(StepPath::Auto);
                SetStepThreads(0);
                const std::string where = std::string(kTopologyKeywords[topology]) + " " + StepPathName(path)
                    + " " + std::to_string(threads);
                ExpectCountedAsStepped(*counted, census, *stepped, expected, where);
            }
        }
    }
}

// The AVX2 census kernel's edges: heights around its blocks of 128 rows and its chunks of rows
// (columns past 4096 rows go in chunks of whole blocks), widths that the threads split unevenly,
// walls and wall-life cells, every topology; with the grid's wall count given or to be counted.
// The other paths' banded pass is held to the same (150 x 4095 and 70 x 8300 are three bands).
TEST(GridCensus, EvolveCountedAtTheKernelsEdges)
{
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = { { 1, 1 }, { 3, 31 }, { 2, 32 }, { 5, 33 }, { 17, 63 }, { 9, 64 }, { 4, 65 },
        { 33, 127 }, { 16, 128 }, { 7, 129 }, { 40, 191 }, { 3, 255 }, { 6, 256 }, { 2, 257 }, { 3, 4095 },
        { 150, 4095 }, { 2, 4097 }, { 70, 8300 }, { 1, 12289 } };
    const CellMix mixes[] = { { 20, 15, 5, 3 }, { 30, 0, 30, 10 }, { 0, 40, 0, 40 } };
    const StepPath paths[] = { StepPath::Avx2, StepPath::Ssse3, StepPath::Plain };
    std::mt19937 rng(2024);
    int n = 0;
    for (const Shape& shape : shapes) {
        for (int topology = 0; topology < kTopologyCount; ++topology, ++n) {
            RandomGridParams params = ShapeParams(shape.width, shape.height, topology);
            params.mix = mixes[n % 3];
            auto grid = MakeRandomGrid(rng, params);
            SetStepPath(StepPath::Plain);
            const GridCensus before = TakeCensus(*grid);
            auto stepped = grid->Clone();
            stepped->Evolve(1);
            const GridCensus expected = TakeCensus(*stepped);
            for (const StepPath path : paths) {
                for (const int threads : { 1, 3 }) {
                    for (const bool wallsKnown : { true, false }) {
                        SetStepPath(path);
                        SetStepThreads(threads);
                        // The dense kernels with the walls given, the tiles without.
                        SetStepSparse(wallsKnown ? StepSparse::Off : StepSparse::Always);
                        GridCensus current = before;
                        if (!wallsKnown)
                            current.wall = -1;
                        auto counted = grid->Clone();
                        const GridCensus census = counted->EvolveCounted(current);
                        const std::string where = std::to_string(shape.width) + "x"
                            + std::to_string(shape.height) + " " + kTopologyKeywords[topology] + " "
                            + StepPathName(path) + " threads " + std::to_string(threads)
                            + (wallsKnown ? " walls given, dense" : " walls counted, tiles");
                        ExpectCountedAsStepped(*counted, census, *stepped, expected, where);
                        EXPECT_EQ(census.wall, expected.wall) << where;
                    }
                }
            }
        }
    }
    SetStepPath(StepPath::Auto);
    SetStepThreads(0);
    SetStepSparse(StepSparse::Auto);
}

// A run hands each census on to the next step, whose counts rest on the wall and wall-life
// counts it carries: generation after generation they match a fresh census.
TEST(GridCensus, CountedStepsChainedOverARun)
{
    std::mt19937 rng(12);
    RandomGridParams params = ShapeParams(301, 260, Torus);
    params.randomRule = false;
    params.mix = CellMix { 35, 0, 6, 2 };
    auto grid = MakeRandomGrid(rng, params);
    GridCensus census = TakeCensus(*grid);
    for (int generation = 1; generation <= 40; ++generation) {
        census = grid->EvolveCounted(census);
        const GridCensus fresh = TakeCensus(*grid);
        ASSERT_EQ(census.hash, fresh.hash) << generation;
        ASSERT_EQ(census.newborn, fresh.newborn) << generation;
        ASSERT_EQ(census.survivor, fresh.survivor) << generation;
        ASSERT_EQ(census.wallLife, fresh.wallLife) << generation;
        ASSERT_EQ(census.wall, fresh.wall) << generation;
    }
}

// The census runs on the step's threads: any number of them gives the same result.
TEST(GridCensus, SameOnAnyNumberOfThreadsAndPath)
{
    std::mt19937 rng(9);
    auto grid = MakeRandomGrid(rng, ShapeParams(1500, 901, Plain));
    SetStepThreads(1);
    SetStepPath(StepPath::Plain);
    const GridCensus one = TakeCensus(*grid);
    SetStepThreads(7);
    SetStepPath(StepPath::Avx2);
    const GridCensus seven = TakeCensus(*grid);
    SetStepThreads(0);
    SetStepPath(StepPath::Auto);
    EXPECT_EQ(one.hash, seven.hash);
    EXPECT_EQ(one.newborn, seven.newborn);
    EXPECT_EQ(one.survivor, seven.survivor);
    EXPECT_EQ(one.wallLife, seven.wallLife);
}

} // namespace
