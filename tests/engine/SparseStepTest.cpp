// The sparse step (only the tiles whose neighbourhood changed are computed) against the
// cell-by-cell reference, generation by generation, on fixtures placed across the borders of
// the 64 x 64 tiles and the topologies' joins, with one, two and many threads.
#include "CCellGrid.h"
#include "GridCensus.h"
#include "ReferenceStep.h"
#include "StepConfig.h"
#include "StepScheduler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

// A glider heading for +x, +y; mirrored by the signs.
Cells Glider(int x, int y, int sx, int sy)
{
    const Cells shape { { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };
    Cells out;
    for (auto [dx, dy] : shape)
        out.emplace_back(x + sx * dx, y + sy * dy);
    return out;
}

void Place(CCellGrid& g, const Cells& cells, CellState state = Newborn)
{
    for (auto [x, y] : cells)
        g.SetCell(x, y, state);
}

struct Setting {
    StepSparse sparse;
    int threads;
    StepPath path = StepPath::Auto;
};

std::string SettingName(const testing::TestParamInfo<Setting>& info)
{
    const char* sparse = info.param.sparse == StepSparse::Always ? "always" : "auto";
    return std::string(sparse) + "_threads" + std::to_string(info.param.threads) + "_"
        + StepPathName(info.param.path);
}

class SparseStep : public testing::TestWithParam<Setting> {
protected:
    void SetUp() override
    {
        if (!StepPathAvailable(GetParam().path))
            GTEST_SKIP() << "this processor lacks " << StepPathName(GetParam().path);
        SetStepSparse(GetParam().sparse);
        SetStepThreads(GetParam().threads);
        SetStepPath(GetParam().path);
    }
    void TearDown() override
    {
        SetStepSparse(StepSparse::Auto);
        SetStepThreads(0);
        SetStepPath(StepPath::Auto);
    }

    // Runs `generations`, `chunk` at a time, and compares with the reference after each chunk.
    static void ExpectReference(CCellGrid& grid, int generations, int chunk, const std::string& what)
    {
        auto reference = CopyGrid(grid);
        for (int done = 0; done < generations; done += chunk) {
            grid.Evolve(chunk);
            ReferenceEvolve(*reference, chunk);
            ASSERT_EQ(GridDifference(*reference, grid), "") << what << " after " << done + chunk;
        }
    }
};

std::unique_ptr<CCellGrid> EmptyGrid(int w, int h, int topology, const char* rule = "B3/S23")
{
    auto g = std::make_unique<CCellGrid>();
    g->Resize(w, h);
    g->m_topology = static_cast<Topology>(topology);
    SetRule(*g, rule);
    return g;
}

// Blinkers and blocks all over a 640 x 576 grid, every tile holding some.
std::unique_ptr<CCellGrid> BlinkerField(int topology)
{
    auto g = EmptyGrid(640, 576, topology);
    for (int x = 10; x < 630; x += 40)
        for (int y = 10; y < 570; y += 30) {
            Place(*g, { { x, y }, { x + 1, y }, { x + 2, y } });
            Place(*g, { { x + 10, y }, { x + 11, y }, { x + 10, y + 1 }, { x + 11, y + 1 } });
        }
    return g;
}

} // namespace

// Four gliders, one in each direction, start next to the tile borders and cross them, the
// edges and the joins (mirrored on the Moebius and Klein joins) of every topology. Six tile
// columns and three tile rows, so that the tiles across a join are not neighbours anyway; the
// last tile column and row are wider than the others.
TEST_P(SparseStep, GlidersCrossEveryTileBorderAndJoin)
{
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        auto g = EmptyGrid(200, 197, topology);
        Place(*g, Glider(100, 100, 1, 1));
        Place(*g, Glider(70, 20, -1, 1));
        Place(*g, Glider(20, 120, 1, -1));
        Place(*g, Glider(130, 70, -1, -1));
        ExpectReference(*g, 640, 1 + topology % 3, kTopologyKeywords[topology]);
    }
}

// Blinkers across the corners of four tiles (at a multiple of 64 columns and at an odd multiple
// of 32), another on a tile border beside a still block, and a glider flying past them and
// finally into them: period-2 tiles next to changing ones.
TEST_P(SparseStep, OscillatorsOnTileCornersBesideChangingTiles)
{
    for (const int topology : { Plain, Torus, KleinUD }) {
        auto g = EmptyGrid(200, 192, topology);
        Place(*g, { { 63, 64 }, { 64, 64 }, { 65, 64 } });
        Place(*g, { { 159, 128 }, { 160, 128 }, { 161, 128 } });
        Place(*g, { { 128, 100 }, { 128, 101 }, { 128, 102 } });
        Place(*g, { { 125, 60 }, { 126, 60 }, { 125, 61 }, { 126, 61 } });
        Place(*g, Glider(100, 20, -1, 1));
        Place(*g, Glider(10, 180, 1, -1));
        ExpectReference(*g, 400, 1, kTopologyKeywords[topology]);
    }
}

// Walls along a tile border and wall-life cells on the far side of it: the states that never
// change, next to a soup that keeps changing.
TEST_P(SparseStep, WallsAcrossTileBorders)
{
    std::mt19937 rng(5);
    for (const int topology : { Plain, MobiusLR, KleinLR }) {
        auto g = EmptyGrid(160, 140, topology);
        for (int y = 0; y < 140; ++y)
            g->SetCell(64, y, y % 7 ? Wall : WallLife);
        for (int x = 0; x < 160; x += 3)
            g->SetCell(x, 63, Wall);
        for (int x = 40; x < 90; ++x)
            for (int y = 40; y < 90; ++y)
                if (x != 64 && y != 63 && rng() % 3 == 0)
                    g->SetCell(x, y, Newborn);
        ExpectReference(*g, 200, 1, kTopologyKeywords[topology]);
    }
}

// Rules under which empty tiles change (B0), and B1, whose patterns grow in every direction
// from a single cell, and a soup that settles into still lifes and blinkers.
TEST_P(SparseStep, RulesWhereEmptyTilesChange)
{
    const std::pair<const char*, int> cases[] = { { "B0/S8", 30 }, { "B0123/S01234", 30 }, { "B1/S1", 60 },
        { "B13/S012345678", 60 }, { "B3/S23", 300 } };
    std::mt19937 rng(9);
    for (const auto& [rule, generations] : cases) {
        for (const int topology : { Plain, Torus, MobiusUD }) {
            auto g = EmptyGrid(140, 135, topology, rule);
            for (int i = 0; i < 200; ++i)
                g->SetCell(static_cast<int>(rng() % 50) + 45, static_cast<int>(rng() % 50) + 40, Newborn);
            ExpectReference(*g, generations, 1, std::string(rule) + " " + kTopologyKeywords[topology]);
        }
    }
}

// Edits between runs: every kind of change wakes the tiles it touches, including writes
// through Column, rule and topology changes made directly on the members.
TEST_P(SparseStep, EditsBetweenRunsWakeTheirTiles)
{
    std::mt19937 rng(static_cast<unsigned>(GetParam().threads) + 3);
    auto g = EmptyGrid(200, 170, Torus);
    Place(*g, Glider(30, 30, 1, 1));
    Place(*g, { { 63, 64 }, { 64, 64 }, { 65, 64 } });
    std::string history;
    for (int i = 0; i < 80; ++i) {
        // The turns exchange width and height; a glider needs three cells.
        const int x = static_cast<int>(rng() % static_cast<unsigned>(g->m_width - 3));
        const int y = static_cast<int>(rng() % static_cast<unsigned>(g->m_height - 3));
        switch (rng() % 11) {
        case 0:
            history += "SetCell ";
            Place(*g, Glider(x, y + 2, 1, -1));
            break;
        case 1:
            history += "Column ";
            g->Column(x)[y] = Newborn;
            g->Column(x)[y + 1] = Newborn;
            g->Column(x)[y + 2] = Newborn;
            break;
        case 2:
            history += "Move ";
            g->Move(x - 90, y - 80);
            break;
        case 3:
            history += "TurnLeft ";
            g->TurnLeft();
            break;
        case 4:
            history += "ReverseUD ";
            g->ReverseUD();
            break;
        case 5:
            history += "FillRandom ";
            std::srand(rng());
            g->FillRandom(static_cast<int>(rng() % 3));
            break;
        case 6:
            history += "Topology ";
            g->m_topology = static_cast<Topology>(rng() % kTopologyCount);
            break;
        case 7:
            history += "Rule ";
            SetRule(*g, rng() % 2 ? "B36/S23" : "B3/S23");
            break;
        case 8:
            history += "Clear ";
            if (rng() % 4 == 0)
                SetRule(*g, "B0/S8");
            g->Clear();
            Place(*g, Glider(x + 2, y, -1, 1));
            break;
        case 9:
            history += "SetCell(" + std::to_string(x) + "," + std::to_string(y) + ") ";
            g->SetCell(x, y, static_cast<CellState>(rng() % kCellStateCount));
            break;
        default:
            break;
        }
        const int steps = 1 + static_cast<int>(rng() % 12);
        history += "Evolve(" + std::to_string(steps) + ") ";
        auto reference = CopyGrid(*g);
        g->Evolve(steps);
        ReferenceEvolve(*reference, steps);
        ASSERT_EQ(GridDifference(*reference, *g), "") << history;
    }
}

// Inside the tiles the step computes only the blocks of 8 x 32 cells whose neighbourhood changed:
// a methuselah growing over many tiles, gliders crossing the blocks' borders inside tiles,
// blinkers astride them and gliders flying into blinkers, walls across a block's border, and
// cells set at random between the runs, on a grid
// with four rows of inner tiles.
TEST_P(SparseStep, BlocksInsideTilesFollowEveryChange)
{
    if (!TileKernelsFor(CurrentStepPath()).blocks)
        GTEST_SKIP() << "this path computes whole tiles";
    std::mt19937 rng(static_cast<unsigned>(GetParam().threads) + 17);
    for (const int topology : { Plain, KleinLR }) {
        auto g = EmptyGrid(448, 384, topology);
        Place(*g, { { 225, 190 }, { 226, 190 }, { 224, 191 }, { 225, 191 }, { 225, 192 } });
        Place(*g, Glider(70, 90, 1, 1));
        Place(*g, Glider(150, 100, -1, 1));
        Place(*g, Glider(300, 290, 1, -1));
        Place(*g, Glider(380, 260, -1, -1));
        // Into the blinkers at (200, 160) and (263, 150), after they have been skipped a while.
        Place(*g, Glider(172, 132, 1, 1));
        Place(*g, Glider(290, 124, -1, 1));
        for (const auto& [x, y] : { std::pair { 71, 96 }, std::pair { 135, 127 }, std::pair { 200, 160 } })
            Place(*g, { { x, y }, { x + 1, y }, { x + 2, y } });
        Place(*g, { { 263, 150 }, { 263, 151 }, { 263, 152 } });
        for (int y = 120; y < 170; ++y)
            g->SetCell(328, y, y % 5 ? Wall : WallLife);
        auto reference = CopyGrid(*g);
        std::string history;
        for (int done = 0; done < 240;) {
            const int chunk = 1 + static_cast<int>(rng() % 6);
            g->Evolve(chunk);
            ReferenceEvolve(*reference, chunk);
            done += chunk;
            history += "Evolve(" + std::to_string(chunk) + ") ";
            ASSERT_EQ(GridDifference(*reference, *g), "") << kTopologyKeywords[topology] << ": " << history;
            if (rng() % 3 == 0) {
                const int x = 64 + static_cast<int>(rng() % 320);
                const int y = 64 + static_cast<int>(rng() % 256);
                const auto state = static_cast<CellState>(rng() % kCellStateCount);
                g->SetCell(x, y, state);
                reference->SetCell(x, y, state);
                history += "SetCell(" + std::to_string(x) + "," + std::to_string(y) + ") ";
            }
        }
    }
}

// What the tiles cost: a field of blinkers and blocks, after two generations to see it repeat,
// computes no tile at all; one glider placed among them only its own tile, and the field stays
// skipped after an edit with SetCell (which wakes only the tiles that read the cell).
TEST_P(SparseStep, RepeatingTilesAreSkipped)
{
    if (GetParam().sparse != StepSparse::Always)
        GTEST_SKIP() << "the automatic choice runs this grid dense until it has seen it repeat";
    auto g = BlinkerField(Torus);
    ExpectReference(*g, 4, 1, "blinkers");
    EXPECT_EQ(g->Activity().NextTiles(), 0);
    ExpectReference(*g, 3, 1, "blinkers");
    EXPECT_EQ(g->Activity().ComputedTiles(), 0);

    Place(*g, Glider(300, 300, 1, 1));
    ExpectReference(*g, 3, 1, "glider");
    EXPECT_EQ(g->Activity().ComputedTiles(), 1);
    // Next to the corner of four tiles, the cell wakes all four.
    g->SetCell(128, 128, Wall);
    ExpectReference(*g, 1, 1, "wall");
    EXPECT_EQ(g->Activity().ComputedTiles(), 5);
}

// The counted step on the tiles recounts only the tiles it computes, keeping every other tile's
// census for both buffers: after edits of every kind, plain runs between counted ones, still and
// period-2 tiles, its census is TakeCensus's of the grid it made, and the cells the reference's.
TEST_P(SparseStep, CountedStepKeepsTheCensusOfTheTilesItSkips)
{
    std::mt19937 rng(static_cast<unsigned>(GetParam().threads) + 11);
    // Blinkers in a fifth of the tiles, so that after a step of every tile the next computes
    // only a few.
    auto g = EmptyGrid(400, 330, Torus);
    for (int x = 4; x < 390; x += 24)
        Place(*g, { { x, 100 }, { x + 1, 100 }, { x + 2, 100 } });
    Place(*g, Glider(30, 30, 1, 1));
    Place(*g, { { 63, 64 }, { 64, 64 }, { 65, 64 } });
    GridCensus census = TakeCensus(*g);
    std::string history;
    for (int i = 0; i < 60; ++i) {
        const int x = static_cast<int>(rng() % static_cast<unsigned>(g->m_width - 3));
        const int y = static_cast<int>(rng() % static_cast<unsigned>(g->m_height - 3));
        switch (rng() % 8) {
        case 0:
            history += "SetCell ";
            Place(*g, Glider(x, y + 2, 1, -1));
            break;
        case 1:
            history += "SetCell(" + std::to_string(x) + "," + std::to_string(y) + ") ";
            g->SetCell(x, y, static_cast<CellState>(rng() % kCellStateCount));
            break;
        case 2:
            history += "Move ";
            g->Move(x - 90, y - 80);
            break;
        case 3:
            history += "Evolve ";
            g->Evolve(1 + static_cast<int>(rng() % 3));
            break;
        case 4:
            history += "Clear ";
            g->Clear();
            Place(*g, Glider(x + 2, y, -1, 1));
            break;
        case 5:
            history += "Topology ";
            g->m_topology = static_cast<Topology>(rng() % kTopologyCount);
            break;
        default:
            break;
        }
        // A caller takes the census again after a change of its own.
        census = TakeCensus(*g);
        const int steps = 1 + static_cast<int>(rng() % 10);
        history += "Counted(" + std::to_string(steps) + ") ";
        auto reference = CopyGrid(*g);
        ReferenceEvolve(*reference, steps);
        for (int k = 0; k < steps; ++k) {
            const GridCensus before = census;
            census = g->EvolveCounted(before);
            const GridCensus expected = TakeCensus(*g);
            ASSERT_EQ(census.hash, expected.hash) << history << k;
            ASSERT_EQ(census.newborn, expected.newborn) << history << k;
            ASSERT_EQ(census.survivor, expected.survivor) << history << k;
            ASSERT_EQ(census.wallLife, expected.wallLife) << history << k;
        }
        ASSERT_EQ(GridDifference(*reference, *g), "") << history;
    }
}

// A settled field costs no tile on the counted step either, and its census stays exact.
TEST_P(SparseStep, CountedStepSkipsARepeatingField)
{
    if (GetParam().sparse != StepSparse::Always)
        GTEST_SKIP() << "the automatic choice runs this grid dense until it has seen it repeat";
    auto g = BlinkerField(KleinLR);
    GridCensus census = TakeCensus(*g);
    for (int k = 0; k < 8; ++k) {
        census = g->EvolveCounted(census);
        ASSERT_EQ(census.hash, TakeCensus(*g).hash) << k;
        ASSERT_EQ(census.newborn, TakeCensus(*g).newborn) << k;
    }
    EXPECT_EQ(g->Activity().ComputedTiles(), 0);
    const std::uint64_t odd = census.hash;
    census = g->EvolveCounted(census);
    EXPECT_NE(census.hash, odd);
    census = g->EvolveCounted(census);
    EXPECT_EQ(census.hash, odd);
    EXPECT_EQ(census.Population(), TakeCensus(*g).Population());
}

INSTANTIATE_TEST_SUITE_P(Settings, SparseStep,
    testing::Values(Setting { StepSparse::Always, 1 }, Setting { StepSparse::Always, 2 },
        Setting { StepSparse::Always, 7 }, Setting { StepSparse::Auto, 0 },
        Setting { StepSparse::Always, 2, StepPath::Plain },
        Setting { StepSparse::Always, 1, StepPath::Ssse3 }),
    SettingName);

// The automatic choice without tracked tiles: a soup goes dense on the sample alone, without a
// generation through the tiles; emptied in the middle of its first dense run (edits with SetCell
// do not end it), the grid is tracked again when the run ends and found standing still; gliders
// written through the columns, which forget the tiles, are tracked at once and stay sparse.
TEST(SparseStepChoice, SampleSendsSoupsDenseAndTheRestToTheTiles)
{
    SetStepSparse(StepSparse::Auto);
    CCellGrid g;
    g.Resize(512, 512);
    g.m_topology = Torus;
    std::srand(4);
    g.FillRandom(50);
    auto reference = CopyGrid(g);
    g.Evolve(10);
    ReferenceEvolve(*reference, 10);
    ASSERT_EQ(GridDifference(*reference, g), "");
    EXPECT_EQ(g.Activity().ComputedTiles(), 0);

    for (int x = 0; x < 512; ++x)
        for (int y = 0; y < 512; ++y)
            g.SetCell(x, y, Empty);
    reference = CopyGrid(g);
    // The first dense run is 64 generations long; then two tracked ones.
    int done = 0;
    while (done < 200 && !(g.Activity().ComputedTiles() == 0 && g.Activity().NextTiles() == 0)) {
        g.Evolve(1);
        ++done;
    }
    EXPECT_EQ(done, 64 - 10 + 2) << "when the sparse step took over";
    ReferenceEvolve(*reference, done);
    ASSERT_EQ(GridDifference(*reference, g), "");

    for (int x = 100; x < 500; x += 100) {
        g.Column(x)[10] = Newborn;
        g.Column(x + 1)[11] = Newborn;
        g.Column(x - 1)[12] = Newborn;
        g.Column(x)[12] = Newborn;
        g.Column(x + 1)[12] = Newborn;
    }
    reference = CopyGrid(g);
    for (int i = 0; i < 20; ++i) {
        g.Evolve(1);
        EXPECT_LE(g.Activity().ComputedTiles(), i == 0 ? g.Activity().TileCount() : 16) << i;
    }
    ReferenceEvolve(*reference, 20);
    EXPECT_EQ(GridDifference(*reference, g), "");
}
