#include "RowBand.h"

#include <algorithm>

namespace {
constexpr std::size_t kBandBytes = std::size_t(1) << 21;
}

RowBand::RowBand(CCellGrid& grid)
    : m_pGrid(&grid)
    , m_width(grid.m_width)
    , m_rows(static_cast<std::int32_t>(std::max<std::size_t>(1, kBandBytes / static_cast<std::size_t>(grid.m_width))))
{
    m_rows = std::min(m_rows, grid.m_height);
    m_cells.resize(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_width));
}

RowBand::RowBand(const CCellGrid& grid)
    : RowBand(const_cast<CCellGrid&>(grid))
{
}

void RowBand::Load(std::int32_t first)
{
    m_first = first;
    m_count = std::max(0, std::min(m_rows, m_pGrid->m_height - first));
    for (std::int32_t x = 0; x < m_width; ++x) {
        const std::uint8_t* column = m_pGrid->Column(x) + first;
        std::uint8_t* out = m_cells.data() + x;
        for (std::int32_t i = 0; i < m_count; ++i)
            out[static_cast<std::size_t>(i) * m_width] = column[i];
    }
}

void RowBand::Store()
{
    for (std::int32_t x = 0; x < m_width; ++x) {
        std::uint8_t* column = m_pGrid->Column(x) + m_first;
        const std::uint8_t* in = m_cells.data() + x;
        for (std::int32_t i = 0; i < m_count; ++i)
            column[i] = in[static_cast<std::size_t>(i) * m_width];
    }
}
