#include "GridCensus.h"

#include "CCellGrid.h"
#include "CThreadPool.h"
#include "CensusColumns.h"
#include "StepConfig.h"
#include "StepScheduler.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Four words for each chunk of 128 cells; a column has at most 32000 cells.
constexpr int kMaxWords = (CCellGrid::kMaxSize + 127) / 128 * 4;
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

struct alignas(64) PartCensus {
    GridCensus census;
};

} // namespace

const std::uint64_t* CensusKeys()
{
    // The same in every run and on every thread.
    static const auto keys = [] {
        std::array<std::uint64_t, kMaxWords> k {};
        std::uint64_t s = 0x243f6a8885a308d3ull;
        for (auto& key : k)
            key = Mix(s += kGolden);
        return k;
    }();
    return keys.data();
}

void CensusColumnPlain(const std::uint8_t* column, int height, const std::uint64_t* keys, ColumnCensus& c)
{
    constexpr std::uint8_t kClass[8] = { 0, 1, 1, 2, 3, 0, 0, 0 };
    std::uint64_t hash = 0;
    for (int chunk = 0; chunk * 128 < height; ++chunk) {
        std::uint8_t packed[32] = {};
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < 32; ++i) {
                const int y = chunk * 128 + 32 * k + i;
                if (y >= height)
                    break;
                const std::uint8_t s = column[y];
                c.newborn += s == Newborn;
                c.survivor += s == Survivor;
                c.wallLife += s == WallLife;
                c.stateSum += s;
                packed[i] |= static_cast<std::uint8_t>(kClass[s & 7] << (2 * k));
            }
        }
        for (int w = 0; w < 4; ++w) {
            std::uint64_t word;
            std::memcpy(&word, packed + 8 * w, 8);
            const std::uint64_t key = keys[4 * chunk + w];
            const std::uint32_t lo = static_cast<std::uint32_t>(word) + static_cast<std::uint32_t>(key);
            const std::uint32_t hi
                = static_cast<std::uint32_t>(word >> 32) + static_cast<std::uint32_t>(key >> 32);
            hash += static_cast<std::uint64_t>(lo) * hi;
        }
    }
    c.hash = hash;
}

void CensusColumns(const CellBuffer& cells, int x0, int x1, GridCensus& part, std::int64_t* stateSum)
{
#if defined(TESSAREL_X86_PATHS)
    const bool avx2 = CurrentStepPath() == StepPath::Avx2;
    const auto column = !avx2 ? CensusColumnPlain : stateSum ? StepCensusColumnAvx2 : CensusColumnAvx2;
#else
    const auto column = CensusColumnPlain;
#endif
    const std::uint64_t* keys = CensusKeys();
    const int height = cells.Height();
    ColumnCensus c {};
    std::uint64_t sum = 0;
    for (int x = x0; x < x1; ++x) {
        column(cells.Column(x), height, keys, c);
        // Summed over the columns, each mixed with its place.
        sum += Mix(c.hash ^ (static_cast<std::uint64_t>(x) * kGolden));
    }
    part.newborn += c.newborn;
    part.survivor += c.survivor;
    part.wallLife += c.wallLife;
    part.hash += sum;
    if (stateSum)
        *stateSum += c.stateSum;
}

std::uint64_t FinishCensusHash(std::uint64_t columnSum, int width, int height)
{
    return Mix(
        columnSum ^ Mix((static_cast<std::uint64_t>(width) << 32) | static_cast<std::uint32_t>(height)));
}

GridCensus TakeCensus(const CellBuffer& cells)
{
    const int width = cells.Width();
    const int height = cells.Height();
    const int threads = std::max(1, PlanStep(width, height, Plain, 1).threads);
    PartCensus parts[kMaxStepThreads];
    auto job = [&](int t) {
        const int x0 = static_cast<int>(static_cast<std::int64_t>(width) * t / threads);
        const int x1 = static_cast<int>(static_cast<std::int64_t>(width) * (t + 1) / threads);
        CensusColumns(cells, x0, x1, parts[t].census);
    };
    CThreadPool::Shared().Run(threads, job);
    GridCensus total;
    for (int t = 0; t < threads; ++t) {
        total.newborn += parts[t].census.newborn;
        total.survivor += parts[t].census.survivor;
        total.wallLife += parts[t].census.wallLife;
        total.hash += parts[t].census.hash;
    }
    total.hash = FinishCensusHash(total.hash, width, height);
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
