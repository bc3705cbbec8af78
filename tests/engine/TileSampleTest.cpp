// The sampled look at a grid's activity (engine/TileSample): against the reference step, the
// tiles it counts are exactly the interior tiles whose cells two generations on differ from
// both the generation before and the current one, on every tile kernel; it only reads the grid.
#include "TileSample.h"
#include "CCellGrid.h"
#include "ReferenceStep.h"
#include "StepConfig.h"
#include "StepScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kTile = 64;

// The interior tiles (none touching an edge) whose cells in generation t + 2 differ both from
// t + 1 and from t, stepped by the reference.
int ReferenceChanging(const CCellGrid& grid)
{
    auto one = CopyGrid(grid);
    ReferenceEvolve(*one, 1);
    auto two = CopyGrid(*one);
    ReferenceEvolve(*two, 1);
    int changing = 0;
    for (int tx = 1; tx < grid.m_width / kTile - 1; ++tx) {
        for (int ty = 1; ty < grid.m_height / kTile - 1; ++ty) {
            bool sinceLast = false;
            bool sinceTwoBack = false;
            for (int x = tx * kTile; x < (tx + 1) * kTile; ++x) {
                for (int y = ty * kTile; y < (ty + 1) * kTile; ++y) {
                    sinceLast |= two->GetCell(x, y) != one->GetCell(x, y);
                    sinceTwoBack |= two->GetCell(x, y) != grid.GetCell(x, y);
                }
            }
            changing += sinceLast && sinceTwoBack;
        }
    }
    return changing;
}

TileSample Sample(const CCellGrid& grid, StepPath path, int samples, std::uint64_t seed = 0)
{
    StepTables tables;
    MakeStepTables(grid.m_born, grid.m_survive, tables);
    return SampleTiles(grid.Cells(), tables, TileKernelsFor(path).tile, kTile, samples, seed);
}

// A 453 x 400 torus (7 x 6 tiles, the last ones wider, so 5 x 4 interior ones): a soup over
// the first two interior tile columns, a wall and wall-life column beside it, then a blinker
// and a block in every tile, and a glider in one of them.
std::unique_ptr<CCellGrid> MixedGrid()
{
    auto g = std::make_unique<CCellGrid>();
    g->Resize(453, 400);
    g->m_topology = Torus;
    SetRule(*g, "B3/S23");
    std::mt19937 rng(11);
    for (int x = 0; x < 180; ++x)
        for (int y = 0; y < 400; ++y)
            if (rng() % 2)
                g->SetCell(x, y, Newborn);
    for (int y = 0; y < 400; ++y)
        g->SetCell(192, y, y % 5 ? Wall : WallLife);
    for (int x = 270; x < 453; x += 64)
        for (int y = 20; y < 400; y += 64) {
            // As they stand after their first generations: a survivor between two newborns,
            // four survivors.
            for (int i = 0; i < 3; ++i)
                g->SetCell(x + i, y, i == 1 ? Survivor : Newborn);
            g->SetCell(x + 10, y + 10, Survivor);
            g->SetCell(x + 11, y + 10, Survivor);
            g->SetCell(x + 10, y + 11, Survivor);
            g->SetCell(x + 11, y + 11, Survivor);
        }
    for (const auto& [x, y] : { std::pair { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } })
        g->SetCell(300 + x, 110 + y, Newborn);
    return g;
}

} // namespace

TEST(TileSample, CountsTheTilesThatChangeBothWaysOnEveryKernel)
{
    auto g = MixedGrid();
    const int expected = ReferenceChanging(*g);
    // The soup's eight interior tiles and the glider's, not the oscillators' or the walls'.
    ASSERT_EQ(expected, 9);
    auto before = CopyGrid(*g);
    for (const StepPath path : { StepPath::Plain, StepPath::Ssse3, StepPath::Avx2, StepPath::Neon }) {
        if (!StepPathAvailable(path))
            continue;
        // More samples than interior tiles: every one of them, once.
        const TileSample all = Sample(*g, path, 64);
        EXPECT_EQ(all.tiles, 20) << StepPathName(path);
        EXPECT_EQ(all.changing, expected) << StepPathName(path);
        // Fewer: as many as asked for, and a share of them.
        const TileSample some = Sample(*g, path, 5, 3);
        EXPECT_EQ(some.tiles, 5) << StepPathName(path);
        EXPECT_LE(some.changing, 5) << StepPathName(path);
    }
    EXPECT_EQ(GridDifference(*before, *g), "");
}

// What the automatic choice reads it for: a 50% soup changes everywhere, a settled field of
// period-2 oscillators and an empty grid nowhere, and a grid without three tiles each way has
// no interior tile to sample.
TEST(TileSample, SoupAgainstStillAndRepeatingGrids)
{
    const struct {
        const char* what;
        int width, height;
        int fill; // 0 empty, 1 soup, 2 blinkers
        int tiles, changing;
    } cases[] = {
        { "soup", 1024, 640, 1, 40, 40 },
        { "blinkers", 1024, 640, 2, 40, 0 },
        { "empty", 512, 512, 0, 36, 0 },
        { "narrow", 191, 4000, 1, 0, 0 },
        { "flat", 4000, 150, 1, 0, 0 },
    };
    for (const auto& c : cases) {
        CCellGrid g;
        g.Resize(c.width, c.height);
        g.m_topology = Plain;
        SetRule(g, "B3/S23");
        std::mt19937 rng(2);
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y)
                if (c.fill == 1 ? rng() % 2 == 0 : c.fill == 2 && x % 8 < 3 && y % 8 == 4)
                    g.SetCell(x, y, c.fill == 2 && x % 8 == 1 ? Survivor : Newborn);
        const TileSample s = Sample(g, CurrentStepPath(), 40, 9);
        EXPECT_EQ(s.tiles, c.tiles) << c.what;
        EXPECT_EQ(s.changing, c.changing) << c.what;
    }
}
