// One generation with its census in the same pass: the kernels of the step over bands of a few
// columns, each band counted while it is still in the cache, on the step's threads.
#include "CCellGrid.h"

#include "CThreadPool.h"
#include "CensusColumns.h"
#include "GridCensus.h"
#include "StepKernel.h"
#include "StepScheduler.h"

#include <algorithm>

namespace {

// The bytes of a band of columns: it and its source columns stay in L2.
constexpr std::int64_t kBandBytes = 256 * 1024;

struct alignas(64) Part {
    StepCounts counts;
    GridCensus census;
    std::int64_t stateSum;
};

} // namespace

GridCensus CCellGrid::EvolveCounted(const GridCensus& current)
{
    StepTables tables;
    MakeStepTables(m_born, m_survive, tables);
    const StepPlan plan = PlanStep(m_width, m_height, m_topology, 1);
    const int threads = std::max(1, plan.threads);
    const int band = static_cast<int>(
        std::max<std::int64_t>(1, kBandBytes / static_cast<std::int64_t>(m_cells.Stride())));
    FillRing();
    const StepSpan span { m_cells.Data(), m_work.Data(), m_cells.Stride(), m_height };
    Part parts[kMaxStepThreads] {};
    auto job = [&](int t) {
        const int x0 = static_cast<int>(static_cast<std::int64_t>(m_width) * t / threads);
        const int x1 = static_cast<int>(static_cast<std::int64_t>(m_width) * (t + 1) / threads);
        Part& part = parts[t];
        for (int x = x0; x < x1; x += band) {
            const int end = std::min(x1, x + band);
            const StepCounts c = plan.kernel(span, tables, x, end);
            part.counts.live += c.live;
            part.counts.nonWall += c.nonWall;
            CensusColumns(m_work, x, end, part.census, &part.stateSum);
        }
    };
    CThreadPool::Shared().Run(threads, job);
    Swap(m_cells, m_work);
    // This dense pass kept no tiles' account: the next sparse step starts from the whole grid.
    m_activity.Invalidate();

    StepCounts counts {};
    GridCensus census;
    std::int64_t stateSum = 0;
    for (int t = 0; t < threads; ++t) {
        counts.live += parts[t].counts.live;
        counts.nonWall += parts[t].counts.nonWall;
        stateSum += parts[t].stateSum;
        census.hash += parts[t].census.hash;
    }
    // The states add up to N + 2 S + 3 W + 4 L (Newborn, Survivor, Wall, WallLife cells); the
    // kernels count N + S and the cells that are no W or L, and the wall-life cells never change
    // in a step.
    const std::int64_t wallLife = current.wallLife;
    const std::int64_t walls = std::int64_t(m_width) * m_height - counts.nonWall - wallLife;
    census.survivor = stateSum - 3 * walls - 4 * wallLife - counts.live;
    census.newborn = counts.live - census.survivor;
    census.wallLife = wallLife;
    census.hash = FinishCensusHash(census.hash, m_width, m_height);
    m_generation = AddGenerations(m_generation, 1);
    m_density = counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
    return census;
}
