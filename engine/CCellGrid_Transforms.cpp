// Mirrors, quarter turns, Move and the random fill.
#include "CCellGrid.h"

#include "CThreadPool.h"
#include "CopyColumns.h"
#include "RandomFill.h"
#include "StepConfig.h"
#include "TransposeTile.h"

#include <algorithm>
#include <cstring>

namespace {

// dst[i] = src[n - 1 - i], eight bytes at a time.
void ReverseBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, src + n - 8 - i, 8);
        v = __builtin_bswap64(v);
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < n; ++i)
        dst[i] = src[n - 1 - i];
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
    std::int32_t odd = 0;
    const std::int32_t start = WrapIndex(dy, h, &odd);
    out[0] = { 0, h - start, start, odd != 0 };
    if (start == 0)
        return 1;
    out[1] = { h - start, start, 0, !odd };
    return 2;
}

} // namespace

void CCellGrid::ReverseLR()
{
    m_activity.Invalidate();
    ForColumnBands(m_width, m_height, [this](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            std::memcpy(
                m_work.Column(x), m_cells.Column(m_width - 1 - x), static_cast<std::size_t>(m_height));
    });
    Swap(m_cells, m_work);
}

void CCellGrid::ReverseUD()
{
    m_activity.Invalidate();
    ForColumnBands(m_width, m_height, [this](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            ReverseBytes(m_work.Column(x), m_cells.Column(x), static_cast<std::size_t>(m_height));
    });
    Swap(m_cells, m_work);
}

// Both turns fill the work buffer's memory, reshaped to H x W (the same number of bytes), so a
// turn allocates nothing and never holds more than the grid's two buffers.
//
// The bulk goes in tiles of 128 x 128 cells, transposed through vector registers into a small
// buffer that then goes out as 128 runs of 128 bytes, so that every cache line of the new
// columns is written whole at once. Columns of a grid some 4096 cells high lie 4 KB apart and
// share a handful of cache sets: a scheme that came back to a line later would find it
// evicted. The tiles go in areas of 1024 x 1024 cells, whose pages stay in the TLB, and the
// many column streams are prefetched by hand. The strips left at the right and at the bottom go
// cell by cell.
// The direction is a template argument, so that each turn's loops are compiled for it.
template <bool left> void CCellGrid::Turn()
{
    m_activity.Invalidate();
    constexpr int kTile = kTransposeTile;
    constexpr int kArea = 8 * kTile;
    const TransposeTileFn transpose = TransposeTileFor(CurrentStepPath());
    const int oldW = m_width;
    const int oldH = m_height;
    m_work.Reshape(oldH, oldW);
    const int fullW = oldW - oldW % kTile;
    const int fullH = oldH - oldH % kTile;
    // Plain pointers: the byte stores could otherwise alias the buffers' own members.
    const std::uint8_t* const src = m_cells.Column(0);
    const std::size_t srcStride = m_cells.Stride();
    std::uint8_t* const dst = m_work.Column(0);
    const std::size_t dstStride = m_work.Stride();
    // Where old row y of the tile starting at old column x0 goes: left, new(x, y) =
    // old(W - 1 - y, x); right, new(x, y) = old(y, H - 1 - x).
    const auto target = [&](int x0, int y) {
        return left ? dst + static_cast<std::size_t>(y) * dstStride + (oldW - kTile - x0)
                    : dst + static_cast<std::size_t>(oldH - 1 - y) * dstStride + x0;
    };
    // Bands of tile columns, one per thread: they write different rows of the new columns.
    const int tilesX = fullW / kTile;
    const int threads = GridThreads(oldW, oldH, tilesX);
    auto band = [&](int t) {
        alignas(64) std::uint8_t out[kTile][kTile];
        const std::uint8_t* from[kTile];
        const int bx0 = tilesX * t / threads * kTile;
        const int bx1 = tilesX * (t + 1) / threads * kTile;
        for (int ax = bx0; ax < bx1; ax += kArea) {
            for (int ay = 0; ay < fullH; ay += kArea) {
                const int ax1 = std::min(bx1, ax + kArea);
                const int ay1 = std::min(fullH, ay + kArea);
                for (int x0 = ax; x0 < ax1; x0 += kTile) {
                    for (int y0 = ay; y0 < ay1; y0 += kTile) {
                        const bool more = y0 + kTile < ay1;
                        // Left takes the old columns backwards, so that each new column gets its
                        // rows in order.
                        for (int c = 0; c < kTile; ++c) {
                            const int x = left ? x0 + kTile - 1 - c : x0 + c;
                            from[c] = src + static_cast<std::size_t>(x) * srcStride + y0;
                            if (more) {
                                // prefetcht0 on x86-64, prfm pldl1keep on ARM64.
                                __builtin_prefetch(from[c] + kTile, 0, 3);
                                __builtin_prefetch(from[c] + kTile + 64, 0, 3);
                            }
                        }
                        transpose(from, out);
                        // out[r] holds old row y0 + r across the tile's columns.
                        for (int r = 0; r < kTile; ++r) {
                            std::memcpy(target(x0, y0 + r), out[r], kTile);
                            if (more)
                                __builtin_prefetch(target(x0, y0 + kTile + r), 1);
                        }
                    }
                }
            }
        }
    };
    CThreadPool::Shared().Run(threads, band);
    // The strips the blocks left: old columns from fullW on, and old rows from fullH on.
    const auto move = [&](int x, int y) {
        const std::uint8_t v = m_cells.Column(x)[y];
        if (left)
            m_work.Column(y)[oldW - 1 - x] = v;
        else
            m_work.Column(oldH - 1 - y)[x] = v;
    };
    for (int x = fullW; x < oldW; ++x)
        for (int y = 0; y < oldH; ++y)
            move(x, y);
    for (int x = 0; x < fullW; ++x)
        for (int y = fullH; y < oldH; ++y)
            move(x, y);
    m_cells.Reshape(oldH, oldW);
    Swap(m_cells, m_work);
    m_width = oldH;
    m_height = oldW;
    m_topology = TurnedTopology(m_topology);
}

void CCellGrid::TurnLeft() { Turn<true>(); }

void CCellGrid::TurnRight() { Turn<false>(); }

void CCellGrid::Move(std::int32_t dx, std::int32_t dy)
{
    m_activity.Invalidate();
    const int w = m_width;
    const int h = m_height;
    const TopologyEdges edges = EdgesOf(m_topology);

    // One pass: each destination column is written whole, its copied rows from the cell buffer
    // and the rest Empty, rather than emptied first and then copied into.
    RowSegment segs[2];
    const int nSegs = RowSegments(h, dy, edges.joinsUpDown, segs);
    // Only the columns dx..dx+W-1 receive cells where the columns are clipped.
    const std::int64_t first = edges.joinsLeftRight ? 0 : std::clamp<std::int64_t>(dx, 0, w);
    const std::int64_t last
        = edges.joinsLeftRight ? w : std::clamp<std::int64_t>(static_cast<std::int64_t>(dx) + w, 0, w);
    // Each band empties the columns of its own range that receive nothing and copies its own
    // source columns; every destination column is written by one band only.
    ForColumnBands(w, h, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (x < first || x >= last)
                std::memset(m_work.Column(x), Empty, static_cast<std::size_t>(h));
        for (int x = x0; x < x1; ++x) {
            const std::int64_t to = static_cast<std::int64_t>(x) + dx;
            std::int32_t colOdd = 0;
            std::int32_t dstX;
            if (edges.joinsLeftRight) {
                dstX = WrapIndex(to, w, &colOdd);
            } else {
                if (to < 0 || to >= w)
                    continue;
                dstX = static_cast<std::int32_t>(to);
            }
            std::uint8_t* dst = m_work.Column(dstX);
            if (!edges.joinsUpDown) {
                // At most one segment; the rows outside it receive nothing.
                const int top = nSegs ? segs[0].to : h;
                const int bottom = nSegs ? segs[0].to + segs[0].count : h;
                std::memset(dst, Empty, static_cast<std::size_t>(top));
                std::memset(dst + bottom, Empty, static_cast<std::size_t>(h - bottom));
            }
            for (int s = 0; s < nSegs; ++s) {
                const RowSegment& seg = segs[s];
                if (edges.flipsLeftRight && colOdd) {
                    // Mirrored source rows: loop row y reads old row H - 1 - y.
                    ReverseBytes(dst + seg.to, m_cells.Column(x) + (h - seg.first - seg.count),
                        static_cast<std::size_t>(seg.count));
                } else {
                    const int srcX = (edges.flipsUpDown && seg.odd) ? w - 1 - x : x;
                    std::memcpy(
                        dst + seg.to, m_cells.Column(srcX) + seg.first, static_cast<std::size_t>(seg.count));
                }
            }
        }
    });
    Swap(m_cells, m_work);
}

void CCellGrid::FillRandom(std::int32_t percent)
{
    m_activity.Invalidate();
    FillRandomColumns(
        { m_cells.Column(0), m_cells.Stride(), static_cast<std::uint64_t>(m_height) }, m_width, percent);
}
