// One generation with its census in the same pass. On the sparse step each computed tile is
// counted right after its kernel and the others keep their counts (CTileActivity). On the dense
// step, on the AVX2 path, the census kernel counts and hashes the new cells while they are in
// registers; the other paths step bands of a few columns and count each band right after, while
// it is still in the cache.
#include "CCellGrid.h"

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
    StepCensus census;
};

struct CountedPass {
    StepSpan span;
    const StepTables* tables;
    StepKernelFn kernel;
    bool fused;
    bool countWalls; // else the caller knows them
    int band;
    Part parts[kMaxStepThreads] {};

    void Run(int t, int x0, int x1)
    {
        // A thread may get several ranges: their counts add up.
        StepCensus& census = parts[t].census;
#if defined(TESSAREL_X86_PATHS)
        if (fused) {
            StepCensusColumnsAvx2(span, *tables, x0, x1, CensusKeys(), ColumnKeys(), countWalls, census);
            return;
        }
#endif
        const std::uint64_t* keys = CensusKeys();
        const std::uint64_t* columnKeys = ColumnKeys();
        for (int x = x0; x < x1; x += band) {
            const int end = std::min(x1, x + band);
            const StepCounts counts = kernel(span, *tables, x, end);
            ColumnCensus c {};
            for (int column = x; column < end; ++column) {
                CensusColumnPlain(span.dst + static_cast<std::size_t>(column + 1) * span.stride + 1,
                    span.height, keys, columnKeys[column], c);
                census.hash += c.hash;
            }
            // As the census kernel gives them: classes 1 for live, 2 for Wall, 3 for WallLife.
            const std::int64_t walls = static_cast<std::int64_t>(end - x) * span.height - counts.nonWall;
            census.walls += walls;
            census.stateSum += c.stateSum;
            census.classSum += c.newborn + c.survivor + 2 * walls + c.wallLife;
        }
    }
};

} // namespace

GridCensus CCellGrid::EvolveCounted(const GridCensus& current)
{
    // Sparse or dense as Evolve would choose for this generation.
    StepTables tables;
    MakeStepTables(m_born, m_survive, tables);
    const StepPlan plan = PlanStep(m_width, m_height, m_topology, 1);
    m_activity.Prepare(m_width, m_height, m_topology, m_born, m_survive);
    const StepSparse sparse = StepSparseSetting();
    const bool denseOnly
        = sparse == StepSparse::Off || (sparse == StepSparse::Auto && StepBlockDepthSetting() > 1);
    if (denseOnly
        || (sparse == StepSparse::Auto
            && m_activity.PreferDense(
                plan.threads, StepThreadSetting(), m_cells, tables, plan.tileKernels))) {
        const GridCensus census = EvolveCountedDense(current, tables, plan);
        m_activity.DenseDone(1);
        return census;
    }
    const StepCounts counts
        = m_activity.Step(m_cells, m_work, tables, plan.tileKernels, StepThreadSetting(), true);
    Swap(m_cells, m_work);
    GridCensus census;
    census.newborn = m_activity.NewbornCount();
    census.survivor = counts.live - census.newborn;
    census.wallLife = current.wallLife;
    // The cells that are no Empty, Newborn or Survivor: Wall and WallLife.
    census.wall = std::int64_t(m_width) * m_height - counts.nonWall - current.wallLife;
    census.hash = FinishCensusHash(m_activity.HashSum(), m_width, m_height);
    m_generation = AddGenerations(m_generation, 1);
    m_density = counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
    return census;
}

GridCensus CCellGrid::EvolveCountedDense(
    const GridCensus& current, const StepTables& tables, const StepPlan& plan)
{
    const int threads = std::max(1, plan.threads);
    CountedPass pass {};
    pass.span = { m_cells.Data(), m_work.Data(), m_cells.Stride(), m_height };
    pass.tables = &tables;
    pass.kernel = plan.kernel;
    pass.fused = CurrentStepPath() == StepPath::Avx2;
    // The walls never change in a step: where the census of the grid has them, the census
    // kernel need not count them.
    pass.countWalls = !pass.fused || current.wall < 0;
    pass.band = static_cast<int>(
        std::max<std::int64_t>(1, kBandBytes / static_cast<std::int64_t>(m_cells.Stride())));
    StepRangesWithRing(
        m_cells, m_topology, threads,
        [](void* context, int t, int x0, int x1) { static_cast<CountedPass*>(context)->Run(t, x0, x1); },
        &pass);
    Swap(m_cells, m_work);

    StepCensus total {};
    if (!pass.countWalls)
        total.walls = current.wall + current.wallLife;
    for (int t = 0; t < threads; ++t) {
        const StepCensus& part = pass.parts[t].census;
        total.walls += part.walls;
        total.stateSum += part.stateSum;
        total.classSum += part.classSum;
        total.hash += part.hash;
    }
    // Wall and WallLife cells never change in a step: the wall-life count carries over, and
    // with it the class sum (N + S + 2 W + 3 L of the Newborn, Survivor, Wall and WallLife cells)
    // gives the live cells, the state sum (N + 2 S + 3 W + 4 L) the Survivor cells.
    const std::int64_t wallLife = current.wallLife;
    const std::int64_t live = total.classSum - 2 * total.walls - wallLife;
    const std::int64_t nonWall = std::int64_t(m_width) * m_height - total.walls;
    GridCensus census;
    census.survivor = total.stateSum - total.classSum - total.walls;
    census.newborn = live - census.survivor;
    census.wallLife = wallLife;
    census.wall = total.walls - wallLife;
    census.hash = FinishCensusHash(total.hash, m_width, m_height);
    m_generation = AddGenerations(m_generation, 1);
    m_density = nonWall ? static_cast<double>(live) / static_cast<double>(nonWall) : 0.0;
    return census;
}
