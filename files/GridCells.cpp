#include "GridCells.h"

#include "CThreadPool.h"
#include "StepScheduler.h"

#include <algorithm>

namespace {

// Adds the number of cells of each state 1..4 in one column to totals[1..4]. Byte counters in
// sixteen lanes, emptied before they can overflow, let the compiler compare 16 cells at a time:
// the window counts the whole grid after every open and edit command, up to 32000 x 32000.
void CountColumn(const std::uint8_t* column, std::int32_t height, std::int64_t* totals)
{
    constexpr int kLanes = 16;
    constexpr int kBlock = 255 * kLanes;
    std::int32_t y = 0;
    while (y < height) {
        const std::int32_t end = std::min(height, y + kBlock);
        std::uint8_t newborn[kLanes] = {}, survivor[kLanes] = {}, wall[kLanes] = {}, wallLife[kLanes] = {};
        for (; y + kLanes <= end; y += kLanes) {
            for (int k = 0; k < kLanes; ++k) {
                const std::uint8_t s = column[y + k];
                newborn[k] += s == Newborn;
                survivor[k] += s == Survivor;
                wall[k] += s == Wall;
                wallLife[k] += s == WallLife;
            }
        }
        for (int k = 0; k < kLanes; ++k) {
            totals[Newborn] += newborn[k];
            totals[Survivor] += survivor[k];
            totals[Wall] += wall[k];
            totals[WallLife] += wallLife[k];
        }
        for (; y < end; ++y) {
            if (column[y] >= Newborn && column[y] <= WallLife)
                ++totals[column[y]];
        }
    }
}

} // namespace

CellCounts CountCells(const CCellGrid& grid)
{
    // On the step's threads: the window counts on its own thread, and a 32000 x 32000 grid is a
    // gigabyte to read.
    const int threads = std::max(1, PlanStep(grid.m_width, grid.m_height, Plain, 1).threads);
    struct alignas(64) Part {
        std::int64_t totals[WallLife + 1];
    };
    Part parts[kMaxStepThreads] {};
    auto job = [&](int t) {
        const auto x0 = static_cast<std::int32_t>(std::int64_t(grid.m_width) * t / threads);
        const auto x1 = static_cast<std::int32_t>(std::int64_t(grid.m_width) * (t + 1) / threads);
        for (std::int32_t x = x0; x < x1; ++x)
            CountColumn(grid.Column(x), grid.m_height, parts[t].totals);
    };
    CThreadPool::Shared().Run(threads, job);
    std::int64_t totals[WallLife + 1] = {};
    for (int t = 0; t < threads; ++t)
        for (int s = 0; s <= WallLife; ++s)
            totals[s] += parts[t].totals[s];
    CellCounts counts;
    counts.live = totals[Newborn] + totals[Survivor] + totals[WallLife];
    counts.nonWall = std::int64_t(grid.m_width) * grid.m_height - totals[Wall];
    counts.walls = totals[Wall] + totals[WallLife] > 0;
    counts.wallLife = totals[WallLife];
    return counts;
}

double StepDensity(const CellCounts& counts)
{
    const std::int64_t changing = counts.nonWall - counts.wallLife;
    return changing ? static_cast<double>(counts.live - counts.wallLife) / static_cast<double>(changing)
                    : 0.0;
}

double StepDensity(const CCellGrid& grid) { return StepDensity(CountCells(grid)); }

double LiveDensity(const CCellGrid& grid) { return LiveDensity(CountCells(grid)); }

double LiveDensity(const CellCounts& counts)
{
    return counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
}

std::optional<CellRect> OccupiedRect(const CCellGrid& grid)
{
    return CellBox(grid, [](std::uint8_t s) { return s != Empty; });
}
