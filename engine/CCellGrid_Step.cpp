// The evolution step: border ring, then the kernels over all columns, then the buffer exchange.
// StepScheduler decides the threads and whether several generations share a pass; a pass of one
// generation fills the ring itself, each thread the part next to its own columns.
#include "CCellGrid.h"

#include "CEvolvePoller.h"
#include "StepConfig.h"
#include "StepKernel.h"
#include "StepScheduler.h"

#include <algorithm>
#include <climits>
#include <cstring>

void CCellGrid::ClearRing()
{
    const std::size_t stride = m_cells.Stride();
    std::memset(m_cells.Column(-1) - 1, Empty, stride);
    std::memset(m_cells.Column(m_width) - 1, Empty, stride);
    for (int x = 0; x < m_width; ++x) {
        std::uint8_t* c = m_cells.Column(x);
        c[-1] = Empty;
        c[m_height] = Empty;
    }
}

void CCellGrid::FillRing() { ::FillRing(m_cells, m_topology); }

std::int64_t CCellGrid::Evolve(std::int64_t steps, CEvolvePoller* pPoller)
{
    if (steps <= 0)
        return 0;
    StepTables tables;
    MakeStepTables(m_born, m_survive, tables);
    // A pass never holds more generations than the largest depth, which an int carries.
    const int planSteps = static_cast<int>(std::min<std::int64_t>(steps, INT_MAX));
    const StepPlan plan = PlanStep(m_width, m_height, m_topology, planSteps);
    m_activity.Prepare(m_width, m_height, m_topology, m_born, m_survive);
    const StepSparse sparse = StepSparseSetting();
    const bool denseOnly
        = sparse == StepSparse::Off || (sparse == StepSparse::Auto && StepBlockDepthSetting() > 1);
    StepCounts counts {};
    std::int64_t done = 0;
    while (done < steps) {
        if (!denseOnly
            && (sparse == StepSparse::Always
                || !m_activity.PreferDense(
                    plan.threads, StepThreadSetting(), m_cells, tables, plan.tileKernels))) {
            counts = m_activity.Step(m_cells, m_work, tables, plan.tileKernels, StepThreadSetting());
            Swap(m_cells, m_work);
            ++done;
        } else {
            const int depth = static_cast<int>(std::min<std::int64_t>(plan.depth, steps - done));
            if (depth >= 2) {
                FillRing();
                counts = StepBlocked(m_cells, m_work, m_topology, tables, plan, depth);
                if (depth & 1)
                    Swap(m_cells, m_work);
            } else {
                counts = StepAllWithRing(m_cells, m_work, m_topology, tables, plan);
                Swap(m_cells, m_work);
            }
            m_activity.DenseDone(depth);
            done += depth;
        }
        // Between passes m_cells holds a whole generation, so a stop here leaves nothing
        // half-stepped.
        if (pPoller && pPoller->Poll(done, steps))
            break;
    }
    m_generation = AddGenerations(m_generation, done);
    m_density = counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
    return done;
}
