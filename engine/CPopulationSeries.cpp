/*
 * Keeps a bounded history of a run's counts. Add merges each sample into the last bucket until
 * that holds a stride's worth, then opens a new one, and calls Halve when the buckets run out.
 * Buckets stay in rising generation order without overlap, which the binary search in Find relies
 * on.
 */
#include "CPopulationSeries.h"

#include <algorithm>

namespace {

CPopulationSeries::Range Single(std::int64_t value) { return { value, value, value }; }

void Widen(CPopulationSeries::Range& range, const CPopulationSeries::Range& later)
{
    range.min = std::min(range.min, later.min);
    range.max = std::max(range.max, later.max);
    range.last = later.last;
}

// `later` must follow `bucket` in time: its end and last values replace the old ones, while
// firstGeneration stays.
void Merge(CPopulationSeries::Bucket& bucket, const CPopulationSeries::Bucket& later)
{
    bucket.lastGeneration = later.lastGeneration;
    bucket.samples += later.samples;
    Widen(bucket.population, later.population);
    Widen(bucket.births, later.births);
    Widen(bucket.deaths, later.deaths);
}

} // namespace

// An even capacity lets Halve pair every bucket of a full series; 0 becomes 2 and 5 becomes 6.
CPopulationSeries::CPopulationSeries(std::size_t capacity)
    : m_nCapacity(std::max<std::size_t>(2, capacity + (capacity & 1)))
{
    m_buckets.reserve(m_nCapacity);
}

void CPopulationSeries::Clear()
{
    m_buckets.clear();
    m_nStride = 1;
    ++m_nVersion;
}

void CPopulationSeries::Add(std::int64_t generation, const StepChange& change)
{
    if (!m_buckets.empty() && generation <= m_buckets.back().lastGeneration)
        Clear();
    const Bucket sample { generation, generation, 1, Single(change.population), Single(change.births),
        Single(change.deaths) };
    ++m_nVersion;
    if (!m_buckets.empty() && m_buckets.back().samples < m_nStride) {
        Merge(m_buckets.back(), sample);
        return;
    }
    if (m_buckets.size() == m_nCapacity)
        Halve();
    if (!m_buckets.empty() && m_buckets.back().samples < m_nStride)
        Merge(m_buckets.back(), sample);
    else
        m_buckets.push_back(sample);
}

// Works in place, as the write index never passes the read index. At stride 1, four buckets of one
// sample become two of two samples.
void CPopulationSeries::Halve()
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_buckets.size(); i += 2) {
        Bucket bucket = m_buckets[i];
        if (i + 1 < m_buckets.size())
            Merge(bucket, m_buckets[i + 1]);
        m_buckets[out++] = bucket;
    }
    m_buckets.resize(out);
    m_nStride *= 2;
}

const CPopulationSeries::Bucket* CPopulationSeries::Find(std::int64_t generation) const
{
    if (m_buckets.empty())
        return nullptr;
    auto it = std::lower_bound(m_buckets.begin(), m_buckets.end(), generation,
        [](const Bucket& bucket, std::int64_t g) { return bucket.lastGeneration < g; });
    if (it == m_buckets.end())
        return &m_buckets.back();
    // In a gap the nearer bucket wins and a tie goes to the later: between 10 and 20, 14 gives the
    // earlier one, 15 the later.
    if (it != m_buckets.begin() && generation < it->firstGeneration
        && generation - std::prev(it)->lastGeneration < it->firstGeneration - generation)
        --it;
    return &*it;
}

std::int64_t CPopulationSeries::Peak() const
{
    std::int64_t peak = 0;
    for (const Bucket& bucket : m_buckets)
        peak = std::max({ peak, bucket.population.max, bucket.births.max, bucket.deaths.max });
    return peak;
}
