// Mirrors, quarter turns, Move and the random fill.
#include "CCellGrid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// floor-division remainder and parity of a 64-bit sum, so that offsets near the 32-bit limits
// wrap exactly.
std::int32_t Wrap64(std::int64_t a, std::int32_t n, bool& odd)
{
    std::int64_t q = a / n;
    std::int64_t r = a % n;
    if (r < 0) {
        r += n;
        --q;
    }
    odd = (q & 1) != 0;
    return static_cast<std::int32_t>(r);
}

// One run of loop rows y in [first, first + count) landing at destination rows starting at
// `to`, with the parity of the wraps that took them there.
struct RowSegment {
    std::int32_t first;
    std::int32_t count;
    std::int32_t to;
    bool odd;
};

// The rows of a column under a shift by dy: clipped, or wrapped into at most two segments.
int RowSegments(std::int32_t h, std::int32_t dy, bool wraps, RowSegment out[2])
{
    if (!wraps) {
        const std::int64_t first = std::max<std::int64_t>(0, -static_cast<std::int64_t>(dy));
        const std::int64_t last = std::min<std::int64_t>(h, static_cast<std::int64_t>(h) - dy);
        if (first >= last)
            return 0;
        out[0] = { static_cast<std::int32_t>(first), static_cast<std::int32_t>(last - first),
            static_cast<std::int32_t>(first + dy), false };
        return 1;
    }
    bool odd = false;
    const std::int32_t start = Wrap64(dy, h, odd);
    out[0] = { 0, h - start, start, odd };
    if (start == 0)
        return 1;
    out[1] = { h - start, start, 0, !odd };
    return 2;
}

} // namespace

void CCellGrid::ReverseLR()
{
    for (int x = 0; x < m_width; ++x)
        std::memcpy(m_work.Column(x), m_cells.Column(m_width - 1 - x), static_cast<std::size_t>(m_height));
    Swap(m_cells, m_work);
}

void CCellGrid::ReverseUD()
{
    for (int x = 0; x < m_width; ++x) {
        const std::uint8_t* src = m_cells.Column(x);
        std::reverse_copy(src, src + m_height, m_work.Column(x));
    }
    Swap(m_cells, m_work);
}

// Both turns fill the work buffer's memory, reshaped to H x W (the same number of bytes), so a
// turn allocates nothing and never holds more than the grid's two buffers.
template <typename Source>
void CCellGrid::Turn(Source source)
{
    const int oldW = m_width;
    const int oldH = m_height;
    m_work.Reshape(oldH, oldW);
    constexpr int kBlock = 64; // cache-sized tiles of the transposition
    for (int x0 = 0; x0 < oldH; x0 += kBlock) {
        const int x1 = std::min(oldH, x0 + kBlock);
        for (int y0 = 0; y0 < oldW; y0 += kBlock) {
            const int y1 = std::min(oldW, y0 + kBlock);
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* dst = m_work.Column(x);
                for (int y = y0; y < y1; ++y)
                    dst[y] = source(x, y);
            }
        }
    }
    m_cells.Reshape(oldH, oldW);
    Swap(m_cells, m_work);
    m_width = oldH;
    m_height = oldW;
    m_topology = TurnedTopology(m_topology);
}

void CCellGrid::TurnLeft()
{
    const int w = m_width;
    Turn([this, w](int x, int y) { return m_cells.Column(w - 1 - y)[x]; });
}

void CCellGrid::TurnRight()
{
    const int h = m_height;
    Turn([this, h](int x, int y) { return m_cells.Column(y)[h - 1 - x]; });
}

void CCellGrid::Move(std::int32_t dx, std::int32_t dy)
{
    const int w = m_width;
    const int h = m_height;
    bool colsWrap = false, colsFlip = false, rowsWrap = false, rowsFlip = false;
    switch (m_topology) {
    case Plain: break;
    case PillerLR: colsWrap = true; break;
    case PillerUD: rowsWrap = true; break;
    case Torus: colsWrap = rowsWrap = true; break;
    case MobiusLR: colsWrap = colsFlip = true; break;
    case MobiusUD: rowsWrap = rowsFlip = true; break;
    case KleinLR: colsWrap = colsFlip = rowsWrap = true; break;
    case KleinUD: colsWrap = rowsWrap = rowsFlip = true; break;
    }

    m_work.Fill(Empty);
    RowSegment segs[2];
    const int nSegs = RowSegments(h, dy, rowsWrap, segs);
    for (int x = 0; x < w; ++x) {
        const std::int64_t to = static_cast<std::int64_t>(x) + dx;
        bool colOdd = false;
        std::int32_t dstX;
        if (colsWrap) {
            dstX = Wrap64(to, w, colOdd);
        } else {
            if (to < 0 || to >= w)
                continue;
            dstX = static_cast<std::int32_t>(to);
        }
        std::uint8_t* dst = m_work.Column(dstX);
        for (int s = 0; s < nSegs; ++s) {
            const RowSegment& seg = segs[s];
            if (colsFlip && colOdd) {
                // Mirrored source rows: loop row y reads old row H - 1 - y.
                const std::uint8_t* src = m_cells.Column(x);
                for (int i = 0; i < seg.count; ++i)
                    dst[seg.to + i] = src[h - 1 - (seg.first + i)];
            } else {
                const int srcX = (rowsFlip && seg.odd) ? w - 1 - x : x;
                std::memcpy(dst + seg.to, m_cells.Column(srcX) + seg.first, static_cast<std::size_t>(seg.count));
            }
        }
    }
    Swap(m_cells, m_work);
}

void CCellGrid::FillRandom(std::int32_t percent)
{
    for (int x = 0; x < m_width; ++x) {
        std::uint8_t* col = m_cells.Column(x);
        for (int y = 0; y < m_height; ++y)
            col[y] = (std::rand() % 100 < percent) ? Newborn : Empty;
    }
}
