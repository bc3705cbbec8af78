// What the grid reports as changed for the view's repaint (CCellGrid::TakeChangedTiles): every
// cell that differs from the grid as it was at the last call lies in a reported tile, after any
// mix of steps (sparse, dense, several generations a call), edits, transforms and rule changes;
// and a sparse run reports only the tiles around what moves.
#include "CCellGrid.h"
#include "RandomGrid.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

void PlaceGlider(CCellGrid& g, int x, int y)
{
    for (auto [dx, dy] : { std::pair { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } })
        g.SetCell((x + dx) % g.m_width, (y + dy) % g.m_height, Newborn);
}

// Empty when every cell that differs between `before` and `grid` lies in one of the tiles;
// else the first that does not.
std::string Uncovered(const CCellGrid& before, const CCellGrid& grid, const std::vector<CellRect>& tiles)
{
    if (before.m_width != grid.m_width || before.m_height != grid.m_height)
        return "the size changed but not everything was reported";
    for (int x = 0; x < grid.m_width; ++x) {
        for (int y = 0; y < grid.m_height; ++y) {
            if (before.GetCell(x, y) == grid.GetCell(x, y))
                continue;
            bool covered = false;
            for (const CellRect& t : tiles)
                covered = covered || t.Contains(x, y);
            if (!covered)
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") changed from "
                    + std::to_string(before.GetCell(x, y)) + " to " + std::to_string(grid.GetCell(x, y));
        }
    }
    return "";
}

struct Setting {
    StepSparse sparse;
    int threads;
};

class ChangedTiles : public testing::TestWithParam<Setting> {
protected:
    void SetUp() override
    {
        SetStepSparse(GetParam().sparse);
        SetStepThreads(GetParam().threads);
    }
    void TearDown() override
    {
        SetStepSparse(StepSparse::Auto);
        SetStepThreads(0);
    }
};

} // namespace

// Random operations with a look now and then, as the view takes them: each look must cover
// every cell changed since the one before. The sparse runs must also come out partial, or the
// view would gain nothing.
TEST_P(ChangedTiles, CoverEveryChangedCell)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rng(seed * 7 + static_cast<unsigned>(GetParam().threads));
        CCellGrid g;
        g.Resize(130 + static_cast<int>(rng() % 140), 64 + static_cast<int>(rng() % 200));
        g.m_topology = static_cast<Topology>(seed % kTopologyCount);
        PlaceGlider(g, 10, 10);
        PlaceGlider(g, g.m_width / 2, g.m_height / 2);
        std::vector<CellRect> tiles;
        g.TakeChangedTiles(tiles);
        auto before = CopyGrid(g);
        std::string history;
        int partial = 0;
        for (int i = 0; i < 150; ++i) {
            const int x = static_cast<int>(rng() % static_cast<unsigned>(g.m_width));
            const int y = static_cast<int>(rng() % static_cast<unsigned>(g.m_height));
            const unsigned op = rng() % 16;
            switch (op) {
            case 0:
                history += "glider ";
                PlaceGlider(g, x, y);
                break;
            case 1:
                history += "SetCell ";
                g.SetCell(x, y, static_cast<CellState>(rng() % kCellStateCount));
                break;
            case 2:
                history += "Column ";
                g.Column(x)[y] = Survivor;
                break;
            case 3:
                history += "Move ";
                g.Move(x, y);
                break;
            case 4:
                history += "TurnLeft ";
                g.TurnLeft();
                break;
            case 5:
                history += "ReverseLR ";
                g.ReverseLR();
                break;
            case 6:
                history += "FillRandom ";
                std::srand(rng());
                g.FillRandom(static_cast<int>(rng() % 4));
                break;
            case 7:
                history += "Clear ";
                g.Clear();
                PlaceGlider(g, x, y);
                break;
            case 8:
                history += "Rule ";
                SetRule(g, rng() % 4 == 0 ? "B0/S8" : (rng() % 2 ? "B36/S23" : "B3/S23"));
                break;
            case 9:
                history += "Topology ";
                g.m_topology = static_cast<Topology>(rng() % kTopologyCount);
                break;
            case 10:
                history += "Resize ";
                g.Resize(g.m_width + static_cast<int>(rng() % 70) - 35,
                    g.m_height + static_cast<int>(rng() % 70) - 35);
                break;
            default: {
                const int steps = 1 + static_cast<int>(rng() % (op == 15 ? 40 : 4));
                history += "Evolve(" + std::to_string(steps) + ") ";
                g.Evolve(steps);
                break;
            }
            }
            if (rng() % 3 != 0)
                continue;
            history += "look ";
            if (g.TakeChangedTiles(tiles)) {
                ++partial;
                ASSERT_EQ(Uncovered(*before, g, tiles), "") << history;
            }
            before = CopyGrid(g);
        }
        if (GetParam().sparse == StepSparse::Always) {
            EXPECT_GT(partial, 10) << "seed " << seed;
        }
    }
}

// A glider and a blinker in a large torus, looked at after every generation and after several:
// the tiles around them and no others, also while the glider crosses the joins; the changed
// cells always inside them.
TEST_P(ChangedTiles, GliderReportsOnlyItsTiles)
{
    if (GetParam().sparse == StepSparse::Off)
        GTEST_SKIP() << "the dense step keeps no account of the tiles";
    CCellGrid g;
    g.Resize(640, 576);
    g.m_topology = Torus;
    PlaceGlider(g, 600, 540);
    // A blinker changes every generation, but its tile is computed only while the glider's
    // neighbourhood is near enough: it must be reported anyway.
    for (const int y : { 300, 301, 302 })
        g.SetCell(300, y, Newborn);
    std::vector<CellRect> tiles;
    g.TakeChangedTiles(tiles);
    g.Evolve(2); // the first generation computes every tile; the next learns which repeat
    g.TakeChangedTiles(tiles);
    auto before = CopyGrid(g);
    for (int i = 0; i < 120; ++i) {
        // Now and then a second look before the step (a repaint of the window while paused):
        // the blinker, which no step computes, must still come up after the step.
        if (i % 7 == 3) {
            ASSERT_TRUE(g.TakeChangedTiles(tiles));
            EXPECT_TRUE(tiles.empty()) << "look " << i;
        }
        const int steps = 1 + i % 5;
        g.Evolve(steps);
        ASSERT_TRUE(g.TakeChangedTiles(tiles)) << "look " << i;
        ASSERT_EQ(Uncovered(*before, g, tiles), "") << "look " << i;
        // The 2 x 2 tiles at most that the glider's few cells of travel touch, those that
        // changed in the generation before the last look, which count once more, and the
        // blinker's.
        EXPECT_LE(tiles.size(), 9u) << "look " << i;
        before = CopyGrid(g);
    }
    // After 360 generations the glider went 90 cells each way, across both joins.
    EXPECT_EQ(g.m_generation, 2 + 360);
}

// Newborn and Survivor are different states on screen: a still block born in one generation
// changes colour in the next, and only then stands still.
TEST_P(ChangedTiles, NewbornBecomingSurvivorIsAChange)
{
    if (GetParam().sparse == StepSparse::Off)
        GTEST_SKIP() << "the dense step keeps no account of the tiles";
    CCellGrid g;
    g.Resize(256, 256);
    g.Clear();
    std::vector<CellRect> tiles;
    ASSERT_FALSE(g.TakeChangedTiles(tiles)); // Clear changed every cell
    for (auto [x, y] : { std::pair { 100, 100 }, { 101, 100 }, { 100, 101 }, { 101, 101 } })
        g.SetCell(x, y, Newborn);
    ASSERT_TRUE(g.TakeChangedTiles(tiles));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0], (CellRect { 64, 64, 127, 127 }));
    g.Evolve(1);
    ASSERT_EQ(g.GetCell(100, 100), Survivor);
    ASSERT_TRUE(g.TakeChangedTiles(tiles));
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0], (CellRect { 64, 64, 127, 127 }));
    // It changed in the last generation, so it counts once more; then nothing changes.
    g.Evolve(1);
    ASSERT_TRUE(g.TakeChangedTiles(tiles));
    g.Evolve(1);
    ASSERT_TRUE(g.TakeChangedTiles(tiles));
    EXPECT_TRUE(tiles.empty());
    // A look without a step in between finds nothing new.
    ASSERT_TRUE(g.TakeChangedTiles(tiles));
    EXPECT_TRUE(tiles.empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, ChangedTiles,
    testing::Values(Setting { StepSparse::Auto, 0 }, Setting { StepSparse::Always, 1 },
        Setting { StepSparse::Always, 3 }, Setting { StepSparse::Off, 0 }),
    [](const testing::TestParamInfo<Setting>& info) {
        const char* sparse = info.param.sparse == StepSparse::Always ? "always"
            : info.param.sparse == StepSparse::Off                   ? "off"
                                                                     : "auto";
        return std::string(sparse) + "_threads" + std::to_string(info.param.threads);
    });
