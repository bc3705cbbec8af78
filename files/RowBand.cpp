#include "RowBand.h"

#include <algorithm>

namespace {
constexpr std::size_t kBandBytes = std::size_t(1) << 21;
}

RowBand::RowBand(CCellGrid& grid)
    : m_pGrid(&grid)
    , m_width(grid.m_width)
    , m_stride((static_cast<std::size_t>(grid.m_width) + 63) / 64 * 64 + 64)
    , m_rows(static_cast<std::int32_t>(std::max<std::size_t>(
          1, kBandBytes / ((static_cast<std::size_t>(grid.m_width) + 63) / 64 * 64 + 64))))
{
    m_rows = std::min(m_rows, grid.m_height);
    m_cells.resize(static_cast<std::size_t>(m_rows) * m_stride);
}

RowBand::RowBand(const CCellGrid& grid)
    : RowBand(const_cast<CCellGrid&>(grid))
{
}

// Both directions go tile by tile, so that the columns read (or written) and the rows written
// (or read) stay in the cache together.
constexpr std::int32_t kTile = 64;

void RowBand::Load(std::int32_t first)
{
    m_first = first;
    m_count = std::max(0, std::min(m_rows, m_pGrid->m_height - first));
    const std::size_t w = m_stride;
    for (std::int32_t x0 = 0; x0 < m_width; x0 += kTile) {
        const std::int32_t x1 = std::min(m_width, x0 + kTile);
        for (std::int32_t i0 = 0; i0 < m_count; i0 += kTile) {
            const std::int32_t i1 = std::min(m_count, i0 + kTile);
            for (std::int32_t x = x0; x < x1; ++x) {
                const std::uint8_t* column = m_pGrid->Column(x) + first;
                std::uint8_t* out = m_cells.data() + x;
                for (std::int32_t i = i0; i < i1; ++i)
                    out[static_cast<std::size_t>(i) * w] = column[i];
            }
        }
    }
}

void RowBand::Store()
{
    const std::size_t w = m_stride;
    for (std::int32_t x0 = 0; x0 < m_width; x0 += kTile) {
        const std::int32_t x1 = std::min(m_width, x0 + kTile);
        for (std::int32_t i0 = 0; i0 < m_count; i0 += kTile) {
            const std::int32_t i1 = std::min(m_count, i0 + kTile);
            for (std::int32_t x = x0; x < x1; ++x) {
                std::uint8_t* column = m_pGrid->Column(x) + m_first;
                const std::uint8_t* in = m_cells.data() + x;
                for (std::int32_t i = i0; i < i1; ++i)
                    column[i] = in[static_cast<std::size_t>(i) * w];
            }
        }
    }
}
