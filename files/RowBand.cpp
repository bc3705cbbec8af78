#include "RowBand.h"

#include "CThreadPool.h"
#include "TransposeTile.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// Bands from this size are transposed on several threads, each taking its own columns.
constexpr std::size_t kParallelBytes = std::size_t(1) << 22;

// Runs tiles(x0, x1) over the band's columns, cut at multiples of the tile width.
template <typename Tiles> void ForColumnRanges(std::int32_t width, std::size_t bytes, Tiles tiles)
{
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    const std::int32_t tileCount = (width + kTransposeTile - 1) / kTransposeTile;
    const int parts = bytes >= kParallelBytes ? std::min(threads, tileCount) : 1;
    auto part = [&](int i) {
        const std::int32_t x0 = tileCount * i / parts * kTransposeTile;
        const std::int32_t x1 = std::min(width, tileCount * (i + 1) / parts * kTransposeTile);
        tiles(x0, x1);
    };
    if (parts <= 1)
        part(0);
    else
        CThreadPool::Shared().Run(parts, part);
}

} // namespace

RowBand::RowBand(CCellGrid& grid, std::size_t bytes)
    : m_pGrid(&grid)
    , m_width(grid.m_width)
    , m_stride((static_cast<std::size_t>(grid.m_width) + 63) / 64 * 64 + 64)
{
    // Whole tiles of rows where the grid has them, so that the transposition rarely goes cell
    // by cell.
    std::size_t rows = std::max<std::size_t>(1, bytes / m_stride);
    rows = rows < kTransposeTile ? kTransposeTile : rows / kTransposeTile * kTransposeTile;
    m_rows = static_cast<std::int32_t>(std::min<std::size_t>(rows, static_cast<std::size_t>(grid.m_height)));
    m_cells.resize(static_cast<std::size_t>(m_rows) * m_stride);
}

RowBand::RowBand(const CCellGrid& grid)
    : RowBand(const_cast<CCellGrid&>(grid))
{
}

// Both directions go tile by tile, 128 x 128 cells transposed in registers, so that the columns
// read (or written) and the rows written (or read) stay in the cache together. Tiles cut by the
// grid's edges go cell by cell.
// Copying into the band only reads the grid: through the const column, which leaves the step's
// knowledge of the changed tiles alone.
template <bool kIntoBand> std::uint8_t* RowBand::GridColumn(std::int32_t x) const
{
    if constexpr (kIntoBand)
        return const_cast<std::uint8_t*>(std::as_const(*m_pGrid).Column(x));
    else
        return m_pGrid->Column(x);
}

template <bool kIntoBand> void RowBand::Copy()
{
    const std::size_t w = m_stride;
    const TransposeTileFn transpose = BaselineTransposeTile();
    ForColumnRanges(m_width, m_cells.size(), [&](std::int32_t xFrom, std::int32_t xTo) {
        alignas(64) std::uint8_t tile[kTransposeTile][kTransposeTile];
        std::uint8_t* columns[kTransposeTile];
        std::uint8_t* rows[kTransposeTile];
        for (std::int32_t x0 = xFrom; x0 < xTo; x0 += kTransposeTile) {
            const std::int32_t x1 = std::min(xTo, x0 + kTransposeTile);
            for (std::int32_t i0 = 0; i0 < m_count; i0 += kTransposeTile) {
                const std::int32_t i1 = std::min(m_count, i0 + kTransposeTile);
                if (x1 - x0 == kTransposeTile && i1 - i0 == kTransposeTile) {
                    for (int k = 0; k < kTransposeTile; ++k) {
                        columns[k] = GridColumn<kIntoBand>(x0 + k) + m_first + i0;
                        rows[k] = m_cells.data() + static_cast<std::size_t>(i0 + k) * w + x0;
                    }
                    transpose(kIntoBand ? columns : rows, tile);
                    std::uint8_t* const* to = kIntoBand ? rows : columns;
                    for (int k = 0; k < kTransposeTile; ++k)
                        std::memcpy(to[k], tile[k], kTransposeTile);
                    continue;
                }
                for (std::int32_t x = x0; x < x1; ++x) {
                    std::uint8_t* column = GridColumn<kIntoBand>(x) + m_first;
                    std::uint8_t* row = m_cells.data() + x;
                    for (std::int32_t i = i0; i < i1; ++i) {
                        if constexpr (kIntoBand)
                            row[static_cast<std::size_t>(i) * w] = column[i];
                        else
                            column[i] = row[static_cast<std::size_t>(i) * w];
                    }
                }
            }
        }
    });
}

void RowBand::Load(std::int32_t first)
{
    m_first = first;
    m_count = std::max(0, std::min(m_rows, m_pGrid->m_height - first));
    Copy<true>();
}

void RowBand::LoadEmpty(std::int32_t first)
{
    m_first = first;
    m_count = std::max(0, std::min(m_rows, m_pGrid->m_height - first));
    std::fill(m_cells.begin(), m_cells.end(), std::uint8_t(Empty));
}

void RowBand::Store() { Copy<false>(); }
