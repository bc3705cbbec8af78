#include "GridCensus.h"

#include "CCellGrid.h"
#include "CThreadPool.h"
#include "StepScheduler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
// Eight cells a word; a column has at most 32000 cells.
constexpr int kMaxWords = (CCellGrid::kMaxSize + 7) / 8;

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// One random key per word of a column, the same in every run and on every thread.
const std::array<std::uint64_t, kMaxWords>& WordKeys()
{
    static const auto keys = [] {
        std::array<std::uint64_t, kMaxWords> k {};
        std::uint64_t s = 0x243f6a8885a308d3ull;
        for (auto& key : k)
            key = Mix(s += 0x9e3779b97f4a7c15ull);
        return k;
    }();
    return keys;
}

struct alignas(64) PartCensus {
    GridCensus census;
};

// Column x's cells in words of eight bytes: the states are 0..4, so Survivor (2) is the one byte
// with only bit 1 set and WallLife (4) the one with bit 2. Survivors become 1, as Newborn; the
// word then enters a multilinear hash (the product of its two halves, each plus its own key).
struct ColumnCounts {
    std::int64_t newborn = 0;
    std::int64_t survivor = 0;
    std::int64_t wallLife = 0;
    std::uint64_t hash = 0;

    void Add(std::uint64_t w, std::uint64_t key)
    {
        const std::uint64_t bit0 = w & kLowBits;
        const std::uint64_t bit1 = (w >> 1) & kLowBits;
        const std::uint64_t bit2 = (w >> 2) & kLowBits;
        const std::uint64_t survivors = bit1 & ~bit0 & ~bit2;
        newborn += std::popcount(bit0 & ~bit1 & ~bit2);
        survivor += std::popcount(survivors);
        wallLife += std::popcount(bit2);
        const std::uint64_t n = w - survivors;
        const std::uint32_t lo = static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(key);
        const std::uint32_t hi = static_cast<std::uint32_t>(n >> 32) + static_cast<std::uint32_t>(key >> 32);
        hash += static_cast<std::uint64_t>(lo) * hi;
    }
};

// Column x's cells in words of eight bytes: the states are 0..4, so Survivor (2) is the one byte
// with only bit 1 set and WallLife (4) the one with bit 2. Survivors become 1, as Newborn; the
// word then enters a multilinear hash (the product of its two halves, each plus its own key).
// The last word is padded with Empty.
void CountColumn(const std::uint8_t* column, int height, const std::uint64_t* keys, ColumnCounts& c)
{
    const int words = height / 8;
    for (int i = 0; i < words; ++i) {
        std::uint64_t w;
        std::memcpy(&w, column + 8 * i, 8);
        c.Add(w, keys[i]);
    }
    if (height % 8 != 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, column + 8 * words, static_cast<std::size_t>(height % 8));
        c.Add(w, keys[words]);
    }
}

void CountColumns(const CellBuffer& cells, int x0, int x1, GridCensus& total)
{
    const std::uint64_t* keys = WordKeys().data();
    const int height = cells.Height();
    ColumnCounts counts;
    for (int x = x0; x < x1; ++x) {
        counts.hash = 0;
        CountColumn(cells.Column(x), height, keys, counts);
        // Summed over the columns, each mixed with its place.
        total.hash += Mix(counts.hash ^ (static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ull));
    }
    total.newborn = counts.newborn;
    total.survivor = counts.survivor;
    total.wallLife = counts.wallLife;
}

} // namespace

GridCensus TakeCensus(const CellBuffer& cells)
{
    const int width = cells.Width();
    const int height = cells.Height();
    const int threads = std::max(1, PlanStep(width, height, Plain, 1).threads);
    PartCensus parts[kMaxStepThreads];
    auto job = [&](int t) {
        const int x0 = static_cast<int>(static_cast<std::int64_t>(width) * t / threads);
        const int x1 = static_cast<int>(static_cast<std::int64_t>(width) * (t + 1) / threads);
        CountColumns(cells, x0, x1, parts[t].census);
    };
    CThreadPool::Shared().Run(threads, job);
    GridCensus total;
    for (int t = 0; t < threads; ++t) {
        total.newborn += parts[t].census.newborn;
        total.survivor += parts[t].census.survivor;
        total.wallLife += parts[t].census.wallLife;
        total.hash += parts[t].census.hash;
    }
    total.hash = Mix(
        total.hash ^ Mix((static_cast<std::uint64_t>(width) << 32) | static_cast<std::uint32_t>(height)));
    return total;
}

GridCensus TakeCensus(const CCellGrid& grid) { return TakeCensus(grid.Cells()); }

StepChange ChangeOfStep(const GridCensus& before, const GridCensus& after)
{
    StepChange change;
    change.population = after.Population();
    change.births = after.newborn;
    change.deaths = before.Mortal() - after.survivor;
    return change;
}
