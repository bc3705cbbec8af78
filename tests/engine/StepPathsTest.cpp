// The fast step against the reference step, on every instruction-set path, thread count and
// pass depth: random grids of odd sizes, every topology, random rules, walls and wall-life.
#include "ReferenceStep.h"
#include "StepConfig.h"
#include "StepScheduler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

namespace {

struct StepSetup {
    StepPath path;
    int threads;
    int depth; // 1: a pass per generation
};

std::string SetupName(const testing::TestParamInfo<StepSetup>& info)
{
    return std::string(StepPathName(info.param.path)) + "_threads" + std::to_string(info.param.threads)
        + "_depth" + std::to_string(info.param.depth);
}

class StepPathsTest : public testing::TestWithParam<StepSetup> {
protected:
    void SetUp() override
    {
        const StepSetup s = GetParam();
        if (!StepPathAvailable(s.path))
            GTEST_SKIP() << "this processor lacks " << StepPathName(s.path);
        SetStepPath(s.path);
        SetStepThreads(s.threads);
        SetStepBlockDepth(s.depth);
    }
    void TearDown() override
    {
        SetStepPath(StepPath::Auto);
        SetStepThreads(0);
        SetStepBlockDepth(0);
    }

    // Evolves a copy with each step and reports the first difference, with what led to it.
    static std::string Compare(const CCellGrid& start, int steps)
    {
        auto expected = CopyGrid(start);
        auto actual = CopyGrid(start);
        ReferenceEvolve(*expected, steps);
        actual->Evolve(steps);
        const std::string diff = GridDifference(*expected, *actual);
        if (diff.empty())
            return diff;
        return std::to_string(start.m_width) + " x " + std::to_string(start.m_height) + ", topology "
            + std::to_string(start.m_topology) + ", " + RuleText(start) + ", " + std::to_string(steps)
            + " steps: " + diff;
    }
};

TEST_P(StepPathsTest, MatchesReferenceOnRandomGrids)
{
    std::mt19937 rng(1234u + static_cast<unsigned>(GetParam().threads * 16 + GetParam().depth));
    for (int i = 0; i < 48; ++i) {
        RandomGridParams params;
        params.topology = i % kTopologyCount;
        // Every third grid under plain Life, whose soups keep changing for many generations.
        params.randomRule = i % 3 != 0;
        auto grid = MakeRandomGrid(rng, params);
        const int steps = 1 + static_cast<int>(rng() % 13);
        const std::string diff = Compare(*grid, steps);
        ASSERT_TRUE(diff.empty()) << diff;
    }
}

// Heights around the vector widths and the row chunks of the kernels, where the overlapping last
// vector and the chunk seams could miscount or miscompute.
TEST_P(StepPathsTest, MatchesReferenceAtAwkwardHeights)
{
    std::mt19937 rng(99);
    for (const int height : { 16, 17, 31, 32, 33, 47, 63, 64, 65, 2049, 4097, 4200 }) {
        for (const int topology : { Plain, Torus, KleinLR, KleinUD }) {
            RandomGridParams params;
            params.minWidth = params.maxWidth = 24;
            params.minHeight = params.maxHeight = height;
            params.topology = topology;
            params.randomRule = false;
            auto grid = MakeRandomGrid(rng, params);
            const std::string diff = Compare(*grid, 5);
            ASSERT_TRUE(diff.empty()) << diff;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, StepPathsTest,
    testing::Values(StepSetup { StepPath::Plain, 1, 1 }, StepSetup { StepPath::Ssse3, 1, 1 },
        StepSetup { StepPath::Avx2, 1, 1 }, StepSetup { StepPath::Ssse3, 3, 1 },
        StepSetup { StepPath::Avx2, 2, 1 }, StepSetup { StepPath::Avx2, 7, 1 },
        StepSetup { StepPath::Plain, 1, 4 }, StepSetup { StepPath::Ssse3, 2, 3 },
        StepSetup { StepPath::Avx2, 1, 2 }, StepSetup { StepPath::Avx2, 1, 8 },
        StepSetup { StepPath::Avx2, 3, 5 }, StepSetup { StepPath::Avx2, 4, 8 },
        StepSetup { StepPath::Neon, 1, 1 }, StepSetup { StepPath::Neon, 3, 1 },
        StepSetup { StepPath::Neon, 1, 4 }, StepSetup { StepPath::Neon, 2, 3 }),
    SetupName);

// With the automatic settings a grid this size runs on every core, and its several generations
// go through blocked passes; the result must not change.
TEST(StepAutomaticTest, LargeGridMatchesReference)
{
    std::mt19937 rng(7);
    RandomGridParams params;
    params.minWidth = params.maxWidth = 2100;
    params.minHeight = params.maxHeight = 2001;
    params.topology = Torus;
    params.randomRule = false;
    auto grid = MakeRandomGrid(rng, params);
    auto expected = CopyGrid(*grid);
    ReferenceEvolve(*expected, 11);
    grid->Evolve(11);
    EXPECT_EQ(GridDifference(*expected, *grid), "");
}

// Large grids go out in more pieces of columns than there are threads, which the threads take
// as they come free: uneven pieces of odd widths, single generations and blocked passes (down to
// pieces of 2 * depth columns), every topology, one thread against several.
TEST(StepPiecesTest, MorePiecesThanThreadsMatchReference)
{
    const struct {
        int width, height, threads, depth;
    } cases[] = {
        { 701, 613, 2, 1 },
        { 1203, 900, 7, 1 },
        { 1100, 1001, 3, 1 },
        { 997, 300, 2, 8 },
        { 331, 257, 3, 5 },
        { 64, 120, 2, 4 },
    };
    SetStepSparse(StepSparse::Off);
    std::mt19937 rng(21);
    for (const auto& c : cases) {
        ASSERT_GT(StepPieces(c.width, c.height, c.threads, c.depth), c.threads)
            << c.width << " x " << c.height;
        for (int topology = 0; topology < kTopologyCount; ++topology) {
            RandomGridParams params = ShapeParams(c.width, c.height, topology);
            params.randomRule = false;
            auto grid = MakeRandomGrid(rng, params);
            auto expected = CopyGrid(*grid);
            ReferenceEvolve(*expected, 9);
            for (const int threads : { c.threads, 1 }) {
                SetStepThreads(threads);
                SetStepBlockDepth(c.depth);
                auto actual = CopyGrid(*grid);
                actual->Evolve(9);
                EXPECT_EQ(GridDifference(*expected, *actual), "")
                    << c.width << " x " << c.height << " on " << threads << " threads, depth " << c.depth
                    << ", topology " << topology;
            }
        }
    }
    SetStepSparse(StepSparse::Auto);
    SetStepThreads(0);
    SetStepBlockDepth(0);
}

// Grids stepped on two threads at once share the pool; each must still get its own result.
TEST(StepAutomaticTest, ConcurrentEvolvesMatchReference)
{
    SetStepThreads(4);
    std::mt19937 rng(11);
    RandomGridParams params;
    params.minWidth = params.maxWidth = 400;
    params.minHeight = params.maxHeight = 300;
    params.topology = Torus;
    params.randomRule = false;
    std::unique_ptr<CCellGrid> grids[2] = { MakeRandomGrid(rng, params), MakeRandomGrid(rng, params) };
    std::unique_ptr<CCellGrid> expected[2];
    for (int i = 0; i < 2; ++i) {
        expected[i] = CopyGrid(*grids[i]);
        ReferenceEvolve(*expected[i], 30);
    }
    std::thread other([&] {
        for (int n = 0; n < 30; ++n)
            grids[1]->Evolve(1);
    });
    for (int n = 0; n < 30; ++n)
        grids[0]->Evolve(1);
    other.join();
    SetStepThreads(0);
    EXPECT_EQ(GridDifference(*expected[0], *grids[0]), "");
    EXPECT_EQ(GridDifference(*expected[1], *grids[1]), "");
}

} // namespace
