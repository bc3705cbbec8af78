// The random fill of large grids takes its draws from rand()'s sequence in bulk; every case here
// checks it cell by cell against one real rand() call per cell, and that rand() goes on after the
// fill exactly where those calls would have left it.
#include "CCellGrid.h"
#include "RandSequence.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct FillCase {
    const char* name;
    int width;
    int height;
    int threads; // 0: automatic
    StepPath path;
    unsigned seed;
    int drawsBefore; // where in rand()'s ring the fill starts
    int percent;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// Reseeds rand() for the case and makes its draws before the fill.
void StartSequence(const FillCase& c)
{
    std::srand(c.seed);
    for (int i = 0; i < c.drawsBefore; ++i)
        std::rand();
}

// The first cell that differs from one rand() per cell, column by column, or "".
std::string CheckAgainstRand(const CCellGrid& g, int percent)
{
    for (int x = 0; x < g.m_width; ++x)
        for (int y = 0; y < g.m_height; ++y) {
            const CellState expected = std::rand() % 100 < percent ? Newborn : Empty;
            if (g.GetCell(x, y) != expected)
                return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

class RandomFillTest : public testing::TestWithParam<FillCase> {
protected:
    void TearDown() override
    {
        SetStepPath(StepPath::Auto);
        SetStepThreads(0);
    }
};

TEST_P(RandomFillTest, SameCellsAndSequenceAsOneRandPerCell)
{
    const FillCase& c = GetParam();
    SetStepPath(c.path);
    SetStepThreads(c.threads);
    CCellGrid g;
    g.Resize(c.width, c.height);
    g.SetCell(c.width / 2, c.height / 2, Wall);

    StartSequence(c);
    g.FillRandom(c.percent);
    const int next = std::rand();

    StartSequence(c);
    EXPECT_EQ(CheckAgainstRand(g, c.percent), "");
    EXPECT_EQ(std::rand(), next) << "rand() must go on after exactly one draw per cell";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomFillTest,
    testing::Values(FillCase { "threshold_256x256", 256, 256, 1, StepPath::Avx2, 1, 0, 50 },
        FillCase { "odd_one_thread", 301, 263, 1, StepPath::Avx2, 1, 0, 37 },
        FillCase { "plain_three_threads", 301, 263, 3, StepPath::Plain, 7, 17, 37 },
        FillCase { "tall_columns", 3, 30000, 2, StepPath::Avx2, 99, 30, 50 },
        FillCase { "seven_bands", 1000, 70, 7, StepPath::Avx2, 5, 5, 99 },
        FillCase { "bands_too_short_for_lanes", 256, 256, 16, StepPath::Avx2, 3, 1, 50 },
        FillCase { "automatic_threads", 517, 389, 0, StepPath::Auto, 12345, 29, 1 },
        FillCase { "empty", 400, 200, 4, StepPath::Avx2, 2, 3, 0 },
        FillCase { "full", 400, 200, 4, StepPath::Avx2, 2, 3, 100 },
        FillCase { "below_zero", 300, 300, 2, StepPath::Avx2, 4, 0, -5 },
        FillCase { "above_hundred", 300, 300, 2, StepPath::Plain, 4, 0, 150 }),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// A state set up by initstate(): a 128-byte one is the same generator in the caller's array and
// goes the fast way; a 256-byte one is another generator, which the fill must notice and leave
// to rand() itself.
class RandomFillStateTest : public testing::TestWithParam<std::size_t> { };

TEST_P(RandomFillStateTest, OtherStateArrays)
{
    static char state[256];
    CCellGrid g;
    g.Resize(300, 301);

    char* const own = initstate(42, state, GetParam());
    ASSERT_NE(own, nullptr);
    for (int i = 0; i < 11; ++i)
        std::rand();
    g.FillRandom(50);
    const int next = std::rand();

    initstate(42, state, GetParam());
    for (int i = 0; i < 11; ++i)
        std::rand();
    EXPECT_EQ(CheckAgainstRand(g, 50), "");
    EXPECT_EQ(std::rand(), next);
    setstate(own);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomFillStateTest, testing::Values(128, 256));

// Jumping a history ahead agrees with drawing through it, across the lags and far beyond.
TEST(RandSequence, JumpsAgreeWithDrawing)
{
    std::mt19937 rng(11);
    RandHistory start;
    for (auto& w : start)
        w = static_cast<std::uint32_t>(rng());
    for (std::size_t n : { 0, 1, 2, 3, 28, 30, 31, 32, 62, 1000, 77777 }) {
        RandHistory drawn = start;
        std::vector<std::uint8_t> cells(n + 1);
        DrawRandCells(drawn, 50, cells.data(), n);
        EXPECT_EQ(AdvanceRandHistory(start, n), drawn) << n << " draws";
    }
}

// The multiply-and-compare cell test against the remainder it stands for, at every percent, on
// both sides of every multiple of 200 near zero and near 2^32, where its error is largest.
TEST(RandSequence, CellTestIsTheRemainderBelowPercent)
{
    std::vector<std::uint32_t> words;
    for (std::uint64_t k = 0; k < 2000; ++k)
        for (std::uint64_t j = 0; j < 200; ++j) {
            words.push_back(static_cast<std::uint32_t>(200 * k + j));
            const std::uint64_t high = (std::uint64_t { 1 } << 32) / 200 - k;
            words.push_back(static_cast<std::uint32_t>(200 * high + j));
        }
    words.push_back(0xFFFFFFFFu);
    for (int percent = -2; percent <= 102; ++percent) {
        const std::int64_t threshold = RandCellThreshold(percent);
        for (const std::uint32_t s : words)
            ASSERT_EQ(RandCell(s, threshold), static_cast<int>((s >> 1) % 100) < percent ? 1 : 0)
                << "s = " << s << ", percent " << percent;
    }
}

} // namespace
