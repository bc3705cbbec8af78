// The engine's step against the cell-by-cell reference on random grids: every topology, random
// rules (B0 included), walls and wall-life cells, odd and non-square sizes, several step counts.
#include "CCellGrid.h"
#include "ReferenceStep.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string TopologyName(const testing::TestParamInfo<int>& info) { return kTopologyKeywords[info.param]; }

std::string Describe(const CCellGrid& g, int steps)
{
    return std::to_string(g.m_width) + " x " + std::to_string(g.m_height) + " "
        + kTopologyKeywords[g.m_topology] + " " + RuleText(g) + ", " + std::to_string(steps) + " steps";
}

class StepDifferential : public testing::TestWithParam<int> { };

} // namespace

TEST_P(StepDifferential, EvolveMatchesTheReference)
{
    const int topology = GetParam();
    std::mt19937 rng(static_cast<unsigned>(20261222 + topology));
    const CellMix mixes[] = { {}, { 45, 0, 0, 0 }, { 10, 10, 30, 10 }, { 5, 5, 0, 40 } };
    for (int i = 0; i < 16; ++i) {
        RandomGridParams params;
        params.topology = topology;
        params.mix = mixes[i % std::size(mixes)];
        auto engine = MakeRandomGrid(rng, params);
        if (i % 5 == 0)
            SetRule(*engine, "B3/S23");
        const int steps = 1 + static_cast<int>(rng() % 6);
        auto reference = CopyGrid(*engine);
        engine->Evolve(steps);
        ReferenceEvolve(*reference, steps);
        ASSERT_EQ(GridDifference(*reference, *engine), "") << Describe(*engine, steps);
    }
}

TEST_P(StepDifferential, ManyStepsAtOnceEqualOneAtATime)
{
    const int topology = GetParam();
    std::mt19937 rng(static_cast<unsigned>(777 + topology));
    for (int i = 0; i < 6; ++i) {
        RandomGridParams params;
        params.topology = topology;
        params.maxWidth = 200;
        params.maxHeight = 200;
        auto once = MakeRandomGrid(rng, params);
        auto stepwise = CopyGrid(*once);
        const int steps = 2 + static_cast<int>(rng() % 7);
        once->Evolve(steps);
        for (int k = 0; k < steps; ++k)
            stepwise->Evolve(1);
        ASSERT_EQ(GridDifference(*stepwise, *once), "") << Describe(*once, steps);
    }
}

TEST_P(StepDifferential, SmallestAndTallThinGrids)
{
    // Extremes of shape: the 16 x 16 minimum and grids much taller than wide and the other way
    // round, where a mix-up of width and height shows at once.
    const int topology = GetParam();
    std::mt19937 rng(static_cast<unsigned>(31 + topology));
    const std::pair<int, int> shapes[] = { { 16, 16 }, { 16, 301 }, { 301, 16 }, { 17, 255 }, { 129, 33 } };
    for (auto [w, h] : shapes) {
        auto engine = MakeRandomGrid(rng, ShapeParams(w, h, topology));
        auto reference = CopyGrid(*engine);
        engine->Evolve(3);
        ReferenceEvolve(*reference, 3);
        ASSERT_EQ(GridDifference(*reference, *engine), "") << Describe(*engine, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(AllTopologies, StepDifferential, testing::Range(0, kTopologyCount), TopologyName);

TEST(StepDifferentialLarge, GridsOfAMillionCells)
{
    // Sizes where a faster step splits the work across threads or runs several generations per
    // pass; one grid per topology keeps the reference's cost to about a second in all.
    std::mt19937 rng(4242);
    const std::pair<int, int> shapes[] = { { 1000, 1003 }, { 2047, 513 }, { 517, 1999 }, { 1024, 1024 } };
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        auto [w, h] = shapes[topology % std::size(shapes)];
        auto engine = MakeRandomGrid(rng, ShapeParams(w, h, topology));
        if (topology % 2)
            SetRule(*engine, "B3/S23");
        const int steps = topology < 4 ? 5 : 2;
        auto reference = CopyGrid(*engine);
        auto stepwise = CopyGrid(*engine);
        engine->Evolve(steps);
        ReferenceEvolve(*reference, steps);
        ASSERT_EQ(GridDifference(*reference, *engine), "") << Describe(*engine, steps);
        for (int k = 0; k < steps; ++k)
            stepwise->Evolve(1);
        ASSERT_EQ(GridDifference(*reference, *stepwise), "") << Describe(*engine, steps) << " one at a time";
    }
}
