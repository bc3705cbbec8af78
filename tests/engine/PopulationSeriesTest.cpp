// CPopulationSeries: samples kept one a bucket until the capacity, then thinned by merging pairs
// with the extremes kept; a run that goes back starts over; the nearest bucket for a hover.
#include "CPopulationSeries.h"

#include <gtest/gtest.h>

namespace {

// Feeds series of made-up step changes to CPopulationSeries and reads back its buckets, stride,
// peak and version. Small capacities of 8 and 16 make it easy to work out when samples are merged,
// and one long run uses the default capacity. Births and deaths default to 0 for tests that look
// at the population alone.
StepChange Change(std::int64_t population, std::int64_t births = 0, std::int64_t deaths = 0)
{
    return { population, births, deaths };
}

} // namespace

TEST(PopulationSeries, KeepsEverySampleUpToTheCapacity)
{
    CPopulationSeries series(8);
    for (int g = 1; g <= 8; ++g)
        series.Add(g, Change(g * 10, g, 2 * g));
    ASSERT_EQ(series.Buckets().size(), 8u);
    EXPECT_EQ(series.Stride(), 1);
    // Index 2 holds generation 3: population 30, 3 births and 6 deaths.
    const auto& b = series.Buckets()[2];
    EXPECT_EQ(b.firstGeneration, 3);
    EXPECT_EQ(b.lastGeneration, 3);
    EXPECT_EQ(b.population.min, 30);
    EXPECT_EQ(b.population.max, 30);
    EXPECT_EQ(b.births.last, 3);
    EXPECT_EQ(b.deaths.last, 6);
}

TEST(PopulationSeries, ThinsByMergingPairsAndKeepsTheExtremes)
{
    CPopulationSeries series(8);
    // A spike at generation 5 and a dip at 12 must survive every merge.
    for (int g = 1; g <= 1000; ++g)
        series.Add(g, Change(g == 5 ? 9999 : g == 12 ? 0 : 100, g % 7, g % 3));
    EXPECT_LE(series.Buckets().size(), 8u);
    EXPECT_GE(series.Buckets().size(), 4u);
    // The stride doubles until the run fits: 1000 samples at 64 a bucket would need 16 buckets, at
    // 128 they need 8. Seven are full with 896 samples and the last holds the other 104, which is
    // why it is left out of the stride check below.
    EXPECT_EQ(series.Stride(), 128);
    // The whole run is still covered, without gaps or overlaps.
    EXPECT_EQ(series.Buckets().front().firstGeneration, 1);
    EXPECT_EQ(series.Buckets().back().lastGeneration, 1000);
    std::int64_t samples = 0;
    for (std::size_t i = 0; i < series.Buckets().size(); ++i) {
        const auto& b = series.Buckets()[i];
        samples += b.samples;
        EXPECT_EQ(b.lastGeneration - b.firstGeneration + 1, b.samples);
        if (i > 0) {
            EXPECT_EQ(b.firstGeneration, series.Buckets()[i - 1].lastGeneration + 1);
        }
        if (i + 1 < series.Buckets().size()) {
            EXPECT_EQ(b.samples, series.Stride());
        }
    }
    EXPECT_EQ(samples, 1000);
    // Covers generations 1 to 128, so both the spike and the dip fall into it. The most births, 6,
    // come from g % 7.
    const auto& first = series.Buckets().front();
    EXPECT_EQ(first.population.max, 9999);
    EXPECT_EQ(first.population.min, 0);
    EXPECT_EQ(first.births.max, 6);
    EXPECT_EQ(series.Peak(), 9999);
    EXPECT_EQ(series.Buckets().back().population.last, 100);
}

TEST(PopulationSeries, MemoryStaysBoundedOverALongRun)
{
    CPopulationSeries series;
    for (std::int64_t g = 0; g < 3'000'000; ++g)
        series.Add(g, Change(g));
    EXPECT_LE(series.Buckets().size(), CPopulationSeries::kDefaultCapacity);
    // Merging pairs halves the number of buckets, so a long run should stay at least half full.
    EXPECT_GE(series.Buckets().size(), CPopulationSeries::kDefaultCapacity / 2);
    EXPECT_EQ(series.Buckets().back().population.last, 2'999'999);
}

TEST(PopulationSeries, AGenerationNotAfterTheLastStartsOver)
{
    CPopulationSeries series(8);
    for (int g = 1; g <= 20; ++g)
        series.Add(g, Change(1));
    const auto version = series.Version();
    // Generation 20 was the last one added, so even an equal generation starts over, and the
    // stride falls back from its thinned value to 1.
    series.Add(20, Change(7));
    EXPECT_GT(series.Version(), version);
    ASSERT_EQ(series.Buckets().size(), 1u);
    EXPECT_EQ(series.Stride(), 1);
    EXPECT_EQ(series.Buckets()[0].population.last, 7);
    // A jump forward keeps what came before.
    series.Add(1'000'000, Change(8));
    ASSERT_EQ(series.Buckets().size(), 2u);
    EXPECT_EQ(series.Buckets()[1].firstGeneration, 1'000'000);
}

TEST(PopulationSeries, FindsTheBucketOfAGenerationOrTheNearest)
{
    CPopulationSeries series(16);
    // An empty series has no nearest bucket and gives null, so a caller has to check before using
    // the result.
    EXPECT_EQ(series.Find(3), nullptr);
    for (int g : { 10, 11, 12, 100, 101 })
        series.Add(g, Change(g));
    EXPECT_EQ(series.Find(11)->population.last, 11);
    EXPECT_EQ(series.Find(0)->population.last, 10);
    // In the gap between 12 and 100 the smaller distance decides: 20 is 8 away from 12, and 90 is
    // 10 away from 100. Before the first or after the last bucket, the end one is returned.
    EXPECT_EQ(series.Find(20)->population.last, 12);
    EXPECT_EQ(series.Find(90)->population.last, 100);
    EXPECT_EQ(series.Find(5000)->population.last, 101);
}
