// The population, births and deaths of a run, generation by generation, for the window's graph.
//
// Memory is bounded: the series holds at most `capacity` buckets. Each bucket covers up to
// `Stride()` consecutive samples with the minimum, maximum and last value of each measure; when
// the buckets run out, neighbouring pairs merge and the stride doubles, so a long run keeps its
// whole history at half the resolution, and its extremes are never lost.
#pragma once

#include "GridCensus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPopulationSeries {
public:
    struct Range {
        std::int64_t min = 0;
        std::int64_t max = 0;
        std::int64_t last = 0;
    };
    struct Bucket {
        std::int64_t firstGeneration = 0;
        std::int64_t lastGeneration = 0;
        std::int64_t samples = 0;
        Range population;
        Range births;
        Range deaths;
    };

    static constexpr std::size_t kDefaultCapacity = 4096;

    // capacity: at least 2 (and even; an odd one is rounded up).
    explicit CPopulationSeries(std::size_t capacity = kDefaultCapacity);

    void Clear();
    // The sample of `generation`. A generation not after the last one added starts the series
    // over (the grid went back: an open, a new document); later ones may leave gaps (a jump).
    void Add(std::int64_t generation, const StepChange& change);

    const std::vector<Bucket>& Buckets() const { return m_buckets; }
    bool Empty() const { return m_buckets.empty(); }
    // Samples per full bucket: 1, then doubling with every merge.
    std::int64_t Stride() const { return m_nStride; }
    std::size_t Capacity() const { return m_nCapacity; }
    // Raised by every change, so a reader can tell whether to redraw.
    std::uint64_t Version() const { return m_nVersion; }
    // The bucket that holds `generation`, or the nearest one; null when empty.
    const Bucket* Find(std::int64_t generation) const;
    // The largest value of any measure in the series (0 when empty).
    std::int64_t Peak() const;

private:
    void Halve();

    std::vector<Bucket> m_buckets;
    std::size_t m_nCapacity;
    std::int64_t m_nStride = 1;
    std::uint64_t m_nVersion = 0;
};
