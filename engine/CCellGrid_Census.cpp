// One generation with its census in the same pass: on the sparse step, each computed tile counted
// right after it (the others keep their counts); on the dense step, the kernels over bands of a
// few columns, each band counted while it is still in the cache, on the step's threads.
#include "CCellGrid.h"

#include "CThreadPool.h"
#include "CensusColumns.h"
#include "GridCensus.h"
#include "StepConfig.h"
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
    // Sparse or dense as Evolve would choose for this generation.
    m_activity.Prepare(m_width, m_height, m_topology, m_born, m_survive);
    const StepSparse sparse = StepSparseSetting();
    const bool denseOnly
        = sparse == StepSparse::Off || (sparse == StepSparse::Auto && StepBlockDepthSetting() > 1);
    if (denseOnly
        || (sparse == StepSparse::Auto
            && m_activity.PreferDense(
                PlanStep(m_width, m_height, m_topology, 1).threads, StepThreadSetting()))) {
        const GridCensus census = EvolveCountedDense(current);
        m_activity.DenseDone(1);
        return census;
    }
    StepTables tables;
    MakeStepTables(m_born, m_survive, tables);
    const StepCounts counts = m_activity.Step(m_cells, m_work, tables,
        PlanStep(m_width, m_height, m_topology, 1).tileKernels, StepThreadSetting(), true);
    Swap(m_cells, m_work);
    GridCensus census;
    census.newborn = m_activity.NewbornCount();
    census.survivor = counts.live - census.newborn;
    census.wallLife = current.wallLife;
    census.hash = FinishCensusHash(m_activity.HashSum(), m_width, m_height);
    m_generation = AddGenerations(m_generation, 1);
    m_density = counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
    return census;
}

GridCensus CCellGrid::EvolveCountedDense(const GridCensus& current)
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
