/*
 * Counts the cells by state and hashes the grid, column by column. TakeCensus splits the width
 * into bands, lets each thread run CensusColumns into its own part, then adds the parts up and
 * seals the hash sum with the grid's size. The column terms are plain sums modulo 2^64, so neither
 * the number of bands nor their order affects the result. ChangeOfStep derives births and deaths
 * from two such censuses.
 */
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

// Two words for each chunk of 64 cells; a column has at most 32000 cells.
constexpr int kMaxWords = (CCellGrid::kMaxSize + 63) / 64 * 2;
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The same in every run and on every thread.
template <int N> std::array<std::uint64_t, N> MakeKeys(std::uint64_t seed)
{
    std::array<std::uint64_t, N> k {};
    // The seed advances before each use, so every key mixes a different counter value.
    for (auto& key : k)
        key = Mix(seed += kGolden);
    return k;
}

// The alignment keeps each thread's totals on cache lines of their own, so neighbouring parts do
// not slow each other down.
struct alignas(64) PartCensus {
    GridCensus census;
};

} // namespace

const std::uint64_t* CensusKeys()
{
    // Built on the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static const auto keys = MakeKeys<kMaxWords>(0x243f6a8885a308d3ull);
    return keys.data();
}

const std::uint64_t* ColumnKeys()
{
    static const auto keys = MakeKeys<CCellGrid::kMaxSize>(0x13198a2e03707344ull);
    return keys.data();
}

void CensusColumnPlain(
    const std::uint8_t* column, int rows, const std::uint64_t* keys, std::uint64_t columnKey, ColumnCensus& c)
{
    constexpr std::uint8_t kClass[8] = { 0, 1, 1, 2, 3, 0, 0, 0 };
    std::uint64_t hash = 0;
    for (int chunk = 0; chunk * 64 < rows; ++chunk) {
        std::uint8_t packed[16] = {};
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < 16; ++i) {
                const int y = chunk * 64 + 16 * k + i;
                if (y >= rows)
                    break;
                const std::uint8_t s = column[y];
                c.newborn += s == Newborn;
                c.survivor += s == Survivor;
                c.wallLife += s == WallLife;
                c.wall += s == Wall;
                c.stateSum += s;
                // Cell 17 has k = 1 and i = 1, so a WallLife there puts 3 << 2 = 12 into
                // packed[1]. Rows past the end leave their bits 0, the class of Empty.
                packed[i] |= static_cast<std::uint8_t>(kClass[s & 7] << (2 * k));
            }
        }
        for (int w = 0; w < 2; ++w) {
            std::uint64_t word;
            std::memcpy(&word, packed + 8 * w, 8);
            const std::uint64_t key = keys[2 * chunk + w] ^ columnKey;
            // Both sums wrap at 32 bits, so their 64-bit product cannot overflow; only the running
            // hash wraps.
            const std::uint32_t lo = static_cast<std::uint32_t>(word) + static_cast<std::uint32_t>(key);
            const std::uint32_t hi
                = static_cast<std::uint32_t>(word >> 32) + static_cast<std::uint32_t>(key >> 32);
            hash += static_cast<std::uint64_t>(lo) * hi;
        }
    }
    // Assigned, not added like the counts: a caller that reuses c for several columns has to
    // collect the hash after each one.
    c.hash = hash;
}

CensusColumnFn CurrentCensusColumn(bool step)
{
#if defined(TESSAREL_X86_PATHS)
    if (CurrentStepPath() == StepPath::Avx2)
        return step ? StepCensusColumnAvx2 : CensusColumnAvx2;
#else
    (void)step;
#endif
    return CensusColumnPlain;
}

void CensusColumns(const CellBuffer& cells, int x0, int x1, GridCensus& part, std::int64_t* stateSum)
{
    const CensusColumnFn column = CurrentCensusColumn(stateSum != nullptr);
    const std::uint64_t* keys = CensusKeys();
    const std::uint64_t* columnKeys = ColumnKeys();
    const int height = cells.Height();
    ColumnCensus c {};
    std::uint64_t sum = 0;
    for (int x = x0; x < x1; ++x) {
        column(cells.Column(x), height, keys, columnKeys[x], c);
        sum += c.hash;
    }
    part.newborn += c.newborn;
    part.survivor += c.survivor;
    part.wallLife += c.wallLife;
    // A part that has not counted walls holds -1, which must become 0 first or the total would
    // come out one short.
    part.wall = std::max<std::int64_t>(part.wall, 0) + c.wall;
    part.hash += sum;
    if (stateSum)
        *stateSum += c.stateSum;
}

std::uint64_t FinishCensusHash(std::uint64_t columnSum, int width, int height)
{
    // The size goes in here because trailing Empty cells look just like padding to the column
    // terms.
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
    // The default -1 means not counted and would spoil the sum.
    total.wall = 0;
    for (int t = 0; t < threads; ++t) {
        total.newborn += parts[t].census.newborn;
        total.survivor += parts[t].census.survivor;
        total.wallLife += parts[t].census.wallLife;
        total.wall += std::max<std::int64_t>(parts[t].census.wall, 0);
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
    // With 3 Newborn and 5 Survivor before and 6 Survivor after, 8 - 6 = 2 cells died.
    change.deaths = before.Mortal() - after.survivor;
    return change;
}
