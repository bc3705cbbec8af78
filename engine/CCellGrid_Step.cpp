// The evolution step: border ring, then the kernels over all columns, then the buffer exchange.
// StepScheduler decides the threads and whether several generations share a pass; a pass of one
// generation fills the ring itself, each thread the part next to its own columns.
#include "CCellGrid.h"

#include "StepKernel.h"
#include "StepScheduler.h"

#include <algorithm>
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

void CCellGrid::FillHalo() { FillRing(m_cells, m_topology); }

void CCellGrid::Evolve(std::int32_t steps)
{
    if (steps <= 0)
        return;
    StepTables tables;
    MakeStepTables(m_born, m_survive, tables);
    const StepPlan plan = PlanStep(m_width, m_height, m_topology, steps);
    StepCounts counts {};
    for (std::int32_t done = 0; done < steps;) {
        const std::int32_t depth = std::min<std::int32_t>(plan.depth, steps - done);
        if (depth >= 2) {
            FillHalo();
            counts = StepBlocked(m_cells, m_work, m_topology, tables, plan, depth);
            if (depth & 1)
                Swap(m_cells, m_work);
        } else {
            counts = StepAllWithRing(m_cells, m_work, m_topology, tables, plan);
            Swap(m_cells, m_work);
        }
        done += depth;
    }
    m_generation = AddGenerations(m_generation, steps);
    m_density = counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
}
