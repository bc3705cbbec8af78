// The evolution step: border ring, then the kernel over all columns, then the buffer exchange.
#include "CCellGrid.h"

#include "StepKernel.h"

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

void CCellGrid::Evolve(std::int32_t steps)
{
    if (steps <= 0)
        return;
    const StepRule rule = MakeStepRule(m_born, m_survive);
    StepCounts counts;
    for (std::int32_t i = 0; i < steps; ++i) {
        ClearRing();
        FillHalo();
        counts = StepColumns(m_cells, m_work, rule, 0, m_width);
        Swap(m_cells, m_work);
    }
    // The count wraps like the 32-bit counter it is; computed unsigned to stay defined.
    m_generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_generation) + static_cast<std::uint32_t>(steps));
    m_density = counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
}
