#include "CTileActivity.h"

#include "CThreadPool.h"
#include "StepConfig.h"
#include "StepScheduler.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace {

// Above this share of tiles to compute, the dense step (column by column, blocked over several
// generations where that pays) is cheaper than the tiles one by one.
constexpr double kDenseShare = 0.5;
// Generations the dense step runs before the tiles are looked at again: two of them compute
// every tile, so the look costs a few per cent of a dense run at most.
constexpr int kDenseRun = 64;
// Tiles a thread takes at a time, and the fewest an automatic thread is woken for (some ten
// microseconds of work).
constexpr int kPiece = 4;
constexpr int kTilesPerThread = 24;

int TilesAlong(int cells) { return std::max(1, cells / CTileActivity::kTileSize); }

} // namespace

void CTileActivity::Prepare(
    int width, int height, Topology topology, const std::uint8_t born[9], const std::uint8_t survive[9])
{
    std::uint8_t rule[18];
    std::memcpy(rule, born, 9);
    std::memcpy(rule + 9, survive, 9);
    if (std::memcmp(rule, m_rule, sizeof rule) != 0) {
        std::memcpy(m_rule, rule, sizeof rule);
        m_known = false;
    }
    if (m_shaped && width == m_width && height == m_height && topology == m_topology)
        return;
    m_known = false;
    m_denseLeft = 0;
    m_width = width;
    m_height = height;
    m_topology = topology;
    m_tilesX = TilesAlong(width);
    m_tilesY = TilesAlong(height);
    const std::size_t tiles = static_cast<std::size_t>(m_tilesX) * static_cast<std::size_t>(m_tilesY);
    m_flags.assign(tiles, 0);
    m_marks.assign(tiles, 0);
    m_tally.assign(tiles, TileTally {});
    m_marked.clear();
    m_compute.clear();
    m_results.clear();
    m_marked.reserve(tiles);
    m_compute.reserve(tiles);
    m_results.resize(tiles);
    BuildRingReaders();
    m_shaped = true;
}

CTileActivity::Bounds CTileActivity::BoundsOf(int tile) const
{
    const int tx = tile / m_tilesY;
    const int ty = tile % m_tilesY;
    return { tx * kTileSize, tx == m_tilesX - 1 ? m_width : (tx + 1) * kTileSize, ty * kTileSize,
        ty == m_tilesY - 1 ? m_height : (ty + 1) * kTileSize };
}

void CTileActivity::BuildRingReaders()
{
    // (source tile, reader tile) for every ring cell a tile at an edge reads.
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    const TopologyEdges& edges = EdgesOf(m_topology);
    const auto tileOf = [&](int x, int y) {
        return std::min(x / kTileSize, m_tilesX - 1) * m_tilesY + std::min(y / kTileSize, m_tilesY - 1);
    };
    const auto add = [&](int reader, int x, int y) {
        int sx = 0;
        int sy = 0;
        if (RingSource(m_width, m_height, edges, x, y, sx, sy))
            pairs.emplace_back(tileOf(sx, sy), reader);
    };
    const int tiles = m_tilesX * m_tilesY;
    for (int t = 0; t < tiles; ++t) {
        const Bounds b = BoundsOf(t);
        if (b.x0 > 0 && b.x1 < m_width && b.y0 > 0 && b.y1 < m_height)
            continue;
        for (int y = b.y0 - 1; y <= b.y1; ++y) {
            if (b.x0 == 0)
                add(t, -1, y);
            if (b.x1 == m_width)
                add(t, m_width, y);
        }
        for (int x = std::max(b.x0 - 1, 0); x <= std::min(b.x1, m_width - 1); ++x) {
            if (b.y0 == 0)
                add(t, x, -1);
            if (b.y1 == m_height)
                add(t, x, m_height);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    m_ringStart.assign(static_cast<std::size_t>(tiles) + 1, 0);
    m_ringReaders.clear();
    m_ringReaders.reserve(pairs.size());
    for (const auto& [source, reader] : pairs) {
        ++m_ringStart[static_cast<std::size_t>(source) + 1];
        m_ringReaders.push_back(reader);
    }
    for (int t = 0; t < tiles; ++t)
        m_ringStart[static_cast<std::size_t>(t) + 1] += m_ringStart[static_cast<std::size_t>(t)];
}

bool CTileActivity::PreferDense() const
{
    if (m_denseLeft > 0)
        return true;
    // Until two generations have been looked at, the share is not known.
    if (!m_known || m_twoBackUnknown)
        return false;
    return static_cast<double>(NextTiles()) > kDenseShare * static_cast<double>(TileCount());
}

void CTileActivity::DenseDone(int generations)
{
    if (m_denseLeft <= 0)
        m_denseLeft = kDenseRun;
    m_denseLeft -= generations;
    m_known = false;
}

std::int64_t CTileActivity::NextTiles() const
{
    if (!m_known)
        return TileCount();
    const std::uint8_t need = m_twoBackUnknown ? kChangedSinceLast : kChangedSinceLast | kChangedSinceTwoBack;
    std::int64_t n = 0;
    for (const std::int32_t t : m_marked)
        n += (m_marks[static_cast<std::size_t>(t)] & need) == need;
    return n;
}

void CTileActivity::Record(int tile, const TileCounts& counts, int phase)
{
    TileTally& tally = m_tally[static_cast<std::size_t>(tile)];
    m_live[phase] += counts.live - tally.live[phase];
    m_nonWall[phase] += counts.nonWall - tally.nonWall[phase];
    tally.live[phase] = static_cast<std::uint16_t>(counts.live);
    tally.nonWall[phase] = static_cast<std::uint16_t>(counts.nonWall);
    m_flags[static_cast<std::size_t>(tile)] = counts.changed;
}

void CTileActivity::RunTiles(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, StepTileFn kernel, int parts)
{
    const StepSpan span { src.Data(), dst.Data(), src.Stride(), src.Height() };
    const int count = static_cast<int>(m_compute.size());
    const auto one = [&](int i) {
        const Bounds b = BoundsOf(m_compute[static_cast<std::size_t>(i)]);
        m_results[static_cast<std::size_t>(i)] = kernel(span, tables, b.x0, b.x1, b.y0, b.y1);
    };
    if (parts <= 1) {
        for (int i = 0; i < count; ++i)
            one(i);
        return;
    }
    // Idle threads take the next few tiles, so a thread that loses its core holds up a
    // generation by a few tiles only.
    std::atomic<int> next { 0 };
    auto job = [&](int) {
        for (;;) {
            const int i0 = next.fetch_add(kPiece, std::memory_order_relaxed);
            if (i0 >= count)
                return;
            for (int i = i0; i < std::min(count, i0 + kPiece); ++i)
                one(i);
        }
    };
    CThreadPool::Shared().Run(parts, job);
}

void CTileActivity::MarkReaders()
{
    for (const std::int32_t t : m_marked)
        m_marks[static_cast<std::size_t>(t)] = 0;
    m_marked.clear();
    const auto mark = [&](std::size_t r, std::uint8_t f) {
        if (!m_marks[r])
            m_marked.push_back(static_cast<std::int32_t>(r));
        m_marks[r] |= f;
    };
    const std::size_t tilesY = static_cast<std::size_t>(m_tilesY);
    for (const std::int32_t s : m_flagged) {
        const std::uint8_t f = m_flags[static_cast<std::size_t>(s)];
        const int sx = s / m_tilesY;
        const int sy = s % m_tilesY;
        for (int tx = std::max(sx - 1, 0); tx <= std::min(sx + 1, m_tilesX - 1); ++tx)
            for (int ty = std::max(sy - 1, 0); ty <= std::min(sy + 1, m_tilesY - 1); ++ty)
                mark(static_cast<std::size_t>(tx) * tilesY + static_cast<std::size_t>(ty), f);
        const std::size_t source = static_cast<std::size_t>(s);
        for (std::int32_t i = m_ringStart[source]; i < m_ringStart[source + 1]; ++i)
            mark(static_cast<std::size_t>(m_ringReaders[static_cast<std::size_t>(i)]), f);
    }
}

StepCounts CTileActivity::Step(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, StepTileFn kernel, int threads)
{
    if (m_known)
        StepMarked(src, dst, tables, kernel, threads);
    else
        StepAll(src, dst, tables, kernel, threads);
    MarkReaders();
    m_phase ^= 1;
    return { m_live[m_phase], m_nonWall[m_phase] };
}

int CTileActivity::Parts(int threads, int tiles) const
{
    if (threads > 0)
        return std::clamp(threads, 1, std::max(tiles, 1));
    return std::clamp(tiles / kTilesPerThread, 1, std::min(StepCoreCount(), kMaxStepThreads));
}

void CTileActivity::StepAll(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, StepTileFn kernel, int threads)
{
    const int tiles = m_tilesX * m_tilesY;
    FillRing(src, m_topology);
    // In memory order, so that the tiles a thread takes lie next to each other.
    m_compute.resize(static_cast<std::size_t>(tiles));
    for (int t = 0; t < tiles; ++t)
        m_compute[static_cast<std::size_t>(t)] = t;
    RunTiles(src, dst, tables, kernel, Parts(threads, tiles));
    // Nothing is known about the cells dst held, not even their counts. Both halves of the
    // tallies take the new counts: every tile the next Step does not compute stands still.
    const int phase = m_phase ^ 1;
    m_live[phase] = 0;
    m_nonWall[phase] = 0;
    m_flagged.clear();
    for (int t = 0; t < tiles; ++t) {
        TileCounts c = m_results[static_cast<std::size_t>(t)];
        c.changed &= kChangedSinceLast;
        TileTally& tally = m_tally[static_cast<std::size_t>(t)];
        tally.live[phase] = 0;
        tally.nonWall[phase] = 0;
        Record(t, c, phase);
        tally.live[m_phase] = tally.live[phase];
        tally.nonWall[m_phase] = tally.nonWall[phase];
        if (c.changed)
            m_flagged.push_back(t);
    }
    m_live[m_phase] = m_live[phase];
    m_nonWall[m_phase] = m_nonWall[phase];
    m_computedCount = tiles;
    m_known = true;
    m_twoBackUnknown = true;
}

void CTileActivity::StepMarked(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, StepTileFn kernel, int threads)
{
    const int phase = m_phase ^ 1;
    const std::uint8_t need = m_twoBackUnknown ? kChangedSinceLast : kChangedSinceLast | kChangedSinceTwoBack;
    m_compute.clear();
    for (const std::int32_t t : m_marked) {
        const std::size_t i = static_cast<std::size_t>(t);
        const std::uint8_t mark = m_marks[i];
        if ((mark & need) == need) {
            m_compute.push_back(t);
        } else if (!(mark & kChangedSinceLast)) {
            // The neighbourhood stood still, and so did the tile in the last generation: dst
            // holds the same cells as src, with the same counts.
            m_flags[i] = 0;
        } else {
            // The neighbourhood is as two generations back: dst holds the next cells already,
            // and they differ from src's as much as src's differ from dst's.
            m_flags[i] &= kChangedSinceLast;
        }
    }
    for (const std::int32_t t : m_compute) {
        const Bounds b = BoundsOf(t);
        if (b.x0 == 0 || b.y0 == 0 || b.x1 == m_width || b.y1 == m_height)
            FillRingAround(src, m_topology, b.x0, b.x1, b.y0, b.y1);
    }
    const int count = static_cast<int>(m_compute.size());
    RunTiles(src, dst, tables, kernel, Parts(threads, count));
    for (int i = 0; i < count; ++i)
        Record(m_compute[static_cast<std::size_t>(i)], m_results[static_cast<std::size_t>(i)], phase);
    m_flagged.clear();
    for (const std::int32_t t : m_marked)
        if (m_flags[static_cast<std::size_t>(t)])
            m_flagged.push_back(t);
    m_computedCount = count;
    m_twoBackUnknown = false;
}
