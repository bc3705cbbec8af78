#include "CellPlacer.h"

#include <algorithm>
#include <cstring>

CellPlacer::CellPlacer(CCellGrid& grid, std::int32_t layoutWidth)
    : m_grid(grid)
    , m_band(grid)
    , m_layoutWidth(layoutWidth)
    , m_limit(std::int64_t(layoutWidth) * grid.m_height)
{
}

CellPlacer::~CellPlacer()
{
    if (m_bLoaded)
        m_band.Store();
}

void CellPlacer::Place(std::uint8_t state, std::int64_t count)
{
    const std::int64_t end = m_k + std::min(count, m_limit - m_k);
    while (m_k < end) {
        const auto y = static_cast<std::int32_t>(m_k / m_layoutWidth);
        const std::int64_t x = m_k % m_layoutWidth;
        const std::int64_t rowEnd = std::min(end, std::int64_t(y + 1) * m_layoutWidth);
        const std::int64_t xEnd = std::min<std::int64_t>(x + (rowEnd - m_k), m_grid.m_width);
        if (x < xEnd)
            std::memset(RowFor(y) + x, state, static_cast<std::size_t>(xEnd - x));
        m_k = rowEnd;
    }
}

std::uint8_t* CellPlacer::RowFor(std::int32_t y)
{
    if (!m_bLoaded || !m_band.Holds(y)) {
        if (m_bLoaded)
            m_band.Store();
        m_band.Load(y);
        m_bLoaded = true;
    }
    return m_band.Row(y);
}
