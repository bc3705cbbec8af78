#include "CTileActivity.h"

#include "CThreadPool.h"
#include "StepConfig.h"
#include "StepScheduler.h"
#include "TileSample.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace {

// Above this share of tiles to compute, the dense step (column by column, blocked over several
// generations where that pays) is cheaper than the tiles one by one.
constexpr double kDenseShare = 0.5;
// What a cell costs in a tile against the dense step, on one thread.
constexpr double kTileCost = 2.0;
// Generations the dense step runs before the grid is looked at again. Each look that finds the
// grid still dense doubles the run, up to the largest, which bounds the generations a settling
// soup stays dense.
constexpr int kDenseRun = 64;
constexpr int kMaxDenseRun = 256;
// The look after a dense run or an edit: a sample of tiles, each some two tiles' worth of the
// tile step, one in kTilesPerSample of the grid's, so that it costs a per cent of 100 dense
// generations at most even on a small grid (and on one thread). A share of tiles that
// change both ways this far above kDenseShare (which it bounds from below: each of them is
// computed next) keeps the grid dense without the tracked generations, which cost some three
// dense generations each; anything less is left to them.
constexpr int kTilesPerSample = 128;
constexpr int kFewestSamples = 8;
constexpr int kMostSamples = 64;
constexpr double kSampledDenseShare = 0.75;
// The fewest tiles an automatic thread is woken for (some 10 microseconds of work): on fewer,
// waking it, waiting for the slowest and the tiles' cells moving between the cores' caches
// cost more than it saves, the more so on a busy machine.
constexpr int kTilesPerThread = 16;
// A tile that the blocks kernel does not take: computed whole.
constexpr std::uint32_t kWholeTile = ~std::uint32_t { 0 };

// The blocks a tile's kChanged bits allow to have changed: all of them, either way it changed.
std::uint32_t BlocksOf(std::uint16_t changed)
{
    return (changed & kChangedAny ? kAllTileBlocks : 0)
        | (changed & (kChangedAny * kChangedSinceTwoBack) ? kAllTileBlocks << 16 : 0);
}

// The blocks next to those of `blocks` (16 bits, g + 8k), and those.
std::uint32_t Neighbourhood(std::uint32_t blocks)
{
    const std::uint32_t across = blocks | ((blocks << 1) & 0xFEFEu) | ((blocks >> 1) & 0x7F7Fu);
    return (across | (across << 8) | (across >> 8)) & kAllTileBlocks;
}

constexpr std::uint8_t kMarkSinceLast = 1;
constexpr std::uint8_t kMarkSinceTwoBack = 2;
constexpr std::uint16_t kChangedAllTwoBack = kChangedAllSinceLast * kChangedSinceTwoBack;

int TilesAlong(int cells, int size) { return std::max(1, cells / size); }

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
        m_censusKnown = false;
    }
    if (m_shaped && width == m_width && height == m_height && topology == m_topology)
        return;
    m_known = false;
    m_censusKnown = false;
    m_denseLeft = 0;
    m_denseRun = kDenseRun;
    m_width = width;
    m_height = height;
    m_topology = topology;
    m_tilesX = TilesAlong(width, kTileWidth);
    m_tilesY = TilesAlong(height, kTileHeight);
    const std::size_t tiles = static_cast<std::size_t>(m_tilesX) * static_cast<std::size_t>(m_tilesY);
    m_flags.assign(tiles, 0);
    m_blocks.assign(tiles, 0);
    m_marks.assign(tiles, 0);
    m_tally.assign(tiles, TileTally {});
    m_touchedFlag.assign(tiles, 0);
    m_touched.clear();
    m_marked.clear();
    m_compute.clear();
    m_results.clear();
    m_marked.reserve(tiles);
    m_compute.reserve(tiles);
    m_results.resize(tiles);
    m_changed.Reshape(m_tilesX, m_tilesY);
    if (!m_tileHash.empty())
        m_tileHash.assign(tiles, TileHash {});
    m_bandStart.resize(static_cast<std::size_t>(m_tilesY) + 1);
    for (int ty = 0; ty <= m_tilesY; ++ty)
        m_bandStart[static_cast<std::size_t>(ty)] = ty == m_tilesY ? height : ty * kTileHeight;
    BuildRingReaders();
    m_shaped = true;
}

CTileActivity::Bounds CTileActivity::BoundsOf(int tile) const
{
    const int tx = tile / m_tilesY;
    const int ty = tile % m_tilesY;
    return { tx * kTileWidth, tx == m_tilesX - 1 ? m_width : (tx + 1) * kTileWidth, ty * kTileHeight,
        ty == m_tilesY - 1 ? m_height : (ty + 1) * kTileHeight };
}

void CTileActivity::BuildRingReaders()
{
    // (source tile, reader tile) for every ring cell a tile at an edge reads.
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    const TopologyEdges& edges = EdgesOf(m_topology);
    const auto tileOf = [&](int x, int y) {
        return std::min(x / kTileWidth, m_tilesX - 1) * m_tilesY + std::min(y / kTileHeight, m_tilesY - 1);
    };
    const auto add = [&](int reader, int x, int y) {
        int sx = 0;
        int sy = 0;
        if (RingSource(m_width, m_height, edges, x, y, sx, sy))
            pairs.emplace_back(tileOf(sx, sy), reader);
    };
    const int tiles = m_tilesX * m_tilesY;
    m_edgeTiles.clear();
    for (int t = 0; t < tiles; ++t) {
        const Bounds b = BoundsOf(t);
        if (b.x0 > 0 && b.x1 < m_width && b.y0 > 0 && b.y1 < m_height)
            continue;
        m_edgeTiles.push_back(t);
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
    // Both lists are indexed by the tile's place among the edge tiles: every ring cell lies next
    // to an edge tile and copies a cell of one.
    const std::size_t edgeTiles = m_edgeTiles.size();
    m_ringStart.assign(edgeTiles + 1, 0);
    m_ringReaders.clear();
    m_ringReaders.reserve(pairs.size());
    for (const auto& [source, reader] : pairs) {
        ++m_ringStart[static_cast<std::size_t>(EdgeIndex(source)) + 1];
        m_ringReaders.push_back(reader);
    }
    for (std::size_t e = 0; e < edgeTiles; ++e)
        m_ringStart[e + 1] += m_ringStart[e];
    // And the other way round: the tiles each tile reads through the ring.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    m_sourceStart.assign(edgeTiles + 1, 0);
    m_ringSources.clear();
    m_ringSources.reserve(pairs.size());
    for (const auto& [source, reader] : pairs) {
        ++m_sourceStart[static_cast<std::size_t>(EdgeIndex(reader)) + 1];
        m_ringSources.push_back(source);
    }
    for (std::size_t e = 0; e < edgeTiles; ++e)
        m_sourceStart[e + 1] += m_sourceStart[e];
}

int CTileActivity::EdgeIndex(int t) const
{
    const int tx = t / m_tilesY;
    const int ty = t % m_tilesY;
    if (tx > 0 && tx < m_tilesX - 1 && ty > 0 && ty < m_tilesY - 1)
        return -1;
    return static_cast<int>(
        std::lower_bound(m_edgeTiles.begin(), m_edgeTiles.end(), t) - m_edgeTiles.begin());
}

bool CTileActivity::PreferDense(int denseThreads, int threads, const CellBuffer& cells,
    const StepTables& tables, const TileKernels& kernels)
{
    if (m_denseLeft > 0)
        return true;
    if (!m_known) {
        const int samples = static_cast<int>(
            std::clamp<std::int64_t>(TileCount() / kTilesPerSample, kFewestSamples, kMostSamples));
        const TileSample sample = SampleTiles(cells, tables, kernels.tile, kTileHeight, samples, m_looks++);
        // Too few tiles away from the edges to judge by: the grid is small, the tiles cheap.
        if (sample.tiles < kFewestSamples
            || sample.changing < kSampledDenseShare * static_cast<double>(sample.tiles))
            return false;
        StartDenseRun();
        return true;
    }
    // Until two generations have been looked at, the share is not known.
    if (m_twoBackUnknown)
        return false;
    // A cell of a tile costs some kTileCost cells of the dense step, which also has all its
    // threads where the tiles may have fewer.
    const std::int64_t next = NextTiles();
    // So many tiles go all at once, down the columns, at the tiles' cost on the dense threads.
    bool dense = static_cast<double>(next) > kDenseShare * static_cast<double>(TileCount());
    if (!dense) {
        const double tileCells = static_cast<double>(m_width) * m_height / static_cast<double>(TileCount());
        const double sparse
            = static_cast<double>(next) * tileCells * kTileCost / Parts(threads, static_cast<int>(next));
        dense = sparse > static_cast<double>(m_width) * m_height / std::max(denseThreads, 1);
    }
    if (dense)
        StartDenseRun();
    return dense;
}

void CTileActivity::StartDenseRun()
{
    m_denseLeft = m_denseRun;
    m_denseRun = std::min(2 * m_denseRun, kMaxDenseRun);
}

void CTileActivity::DenseDone(int generations)
{
    m_changed.SetAll();
    m_denseLeft = std::max(m_denseLeft - generations, 0);
    m_known = false;
    m_censusKnown = false;
}

std::int64_t CTileActivity::NextTiles() const
{
    if (!m_known)
        return TileCount();
    const std::uint8_t need = m_twoBackUnknown ? kMarkSinceLast : kMarkSinceLast | kMarkSinceTwoBack;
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
    m_blocks[static_cast<std::size_t>(tile)] = BlocksOf(counts.changed);
    if (counts.changed & kChangedAny)
        m_changed.Add(tile);
}

void CTileActivity::StoreCensus(int tile, const TileCensus& census, int phase, CensusChange& change)
{
    std::uint16_t& newborn = m_tally[static_cast<std::size_t>(tile)].newborn[phase];
    std::uint64_t& hash = m_tileHash[static_cast<std::size_t>(tile)].hash[phase];
    change.newborn += census.newborn - newborn;
    change.hash += census.hash - hash;
    newborn = static_cast<std::uint16_t>(census.newborn);
    hash = census.hash;
}

void CTileActivity::AddCensusChanges(const CensusChange* changes, int parts, int phase)
{
    for (int p = 0; p < parts; ++p) {
        m_newborn[phase] += changes[p].newborn;
        m_hashSum[phase] += changes[p].hash;
    }
}

void CTileActivity::SumCensus()
{
    for (int phase = 0; phase < 2; ++phase) {
        m_newborn[phase] = 0;
        m_hashSum[phase] = 0;
    }
    const std::size_t tiles = m_tileHash.size();
    for (std::size_t t = 0; t < tiles; ++t) {
        for (int phase = 0; phase < 2; ++phase) {
            m_newborn[phase] += m_tally[t].newborn[phase];
            m_hashSum[phase] += m_tileHash[t].hash[phase];
        }
    }
}

void CTileActivity::CountAllTiles(const CellBuffer& src, const CellBuffer& dst, int parts)
{
    std::atomic<int> next { 0 };
    auto job = [&](int) {
        for (;;) {
            const int tx = next.fetch_add(1, std::memory_order_relaxed);
            if (tx >= m_tilesX)
                return;
            for (int ty = 0; ty < m_tilesY; ++ty) {
                const int t = tx * m_tilesY + ty;
                const Bounds b = BoundsOf(t);
                for (int phase = 0; phase < 2; ++phase) {
                    const TileCensus c = m_censusTile(phase == m_phase ? src : dst, b.x0, b.x1, b.y0, b.y1);
                    m_tileHash[static_cast<std::size_t>(t)].hash[phase] = c.hash;
                    m_tally[static_cast<std::size_t>(t)].newborn[phase]
                        = static_cast<std::uint16_t>(c.newborn);
                }
            }
        }
    };
    if (parts <= 1)
        job(0);
    else
        CThreadPool::Shared().Run(std::min(parts, m_tilesX), job);
    SumCensus();
    m_censusKnown = true;
}

void CTileActivity::RecountTouched(const CellBuffer& src)
{
    CensusChange change;
    for (const std::int32_t t : m_touched) {
        const Bounds b = BoundsOf(t);
        StoreCensus(t, m_censusTile(src, b.x0, b.x1, b.y0, b.y1), m_phase, change);
    }
    AddCensusChanges(&change, 1, m_phase);
}

void CTileActivity::RunTiles(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int parts)
{
    const StepSpan span { src.Data(), dst.Data(), src.Stride(), src.Height() };
    const int count = static_cast<int>(m_compute.size());
    const bool twoBackUnknown = m_twoBackUnknown;
    const int phase = m_phase ^ 1;
    CensusChange changes[kMaxStepThreads];
    const auto one = [&](int i, int part) {
        const int t = m_compute[static_cast<std::size_t>(i)];
        const Bounds b = BoundsOf(t);
        const std::size_t k = static_cast<std::size_t>(t);
        // From the flags of the last generation: nothing changes them until every tile is done.
        const std::uint32_t compute = kernels.blocks ? BlocksToCompute(t) : kWholeTile;
        m_need[static_cast<std::size_t>(i)] = compute;
        if (compute == kWholeTile) {
            m_results[static_cast<std::size_t>(i)] = kernels.tile(span, tables, b.x0, b.x1, b.y0, b.y1);
        } else {
            // The blocks left alone hold what dst held, as a skipped tile does: they differ from
            // the source where they did in the last generation, and not from the old cells.
            const TileBlockCounts r = kernels.blocks(span, tables, b.x0, b.y0, compute);
            const std::uint32_t kept = m_blocks[k] & ~compute & kAllTileBlocks;
            std::uint16_t changed = r.changed;
            if (kept)
                changed |= static_cast<std::uint16_t>(kChangedAny | (kept & 0x0101u ? kChangedLeft : 0)
                    | (kept & 0x8080u ? kChangedRight : 0) | (kept & 0x00FFu ? kChangedTop : 0)
                    | (kept & 0xFF00u ? kChangedBottom : 0));
            // The change in the live count only: the tallies are added where Record takes them,
            // on the thread that keeps them, rather than read from its cache by every thread.
            m_results[static_cast<std::size_t>(i)] = { r.liveChange, 0, changed };
            m_resultBlocks[static_cast<std::size_t>(i)] = r.blocks | kept;
        }
        if (m_census) {
            // New cells equal to a buffer's have that buffer's census; else they are counted
            // while they are still in the cache. Each tile is one thread's.
            const std::uint16_t f = m_results[static_cast<std::size_t>(i)].changed;
            TileCensus c;
            if (!(f & kChangedAny))
                c = { m_tally[k].newborn[m_phase], m_tileHash[k].hash[m_phase] };
            else if (!twoBackUnknown && !(f & (kChangedAny * kChangedSinceTwoBack)))
                c = { m_tally[k].newborn[phase], m_tileHash[k].hash[phase] };
            else
                c = m_censusTile(dst, b.x0, b.x1, b.y0, b.y1);
            StoreCensus(t, c, phase, changes[part]);
        }
    };
    if (parts <= 1) {
        for (int i = 0; i < count; ++i)
            one(i, 0);
        AddCensusChanges(changes, 1, phase);
        return;
    }
    // Each thread goes through its own share of the tiles from the front; they lie where its
    // share lay in the last generation (the list is in tile order), so their cells are still in
    // its cache. A thread done with its share takes the others' last tiles, one at a time from
    // the back, so that a thread that loses its core holds up the generation by one tile and
    // the owners keep the tiles next to theirs. Each share is as large as what its thread did in
    // the last generation: tiles taken over once stay with the thread that took them, rather
    // than move between the caches every generation (a thread that starts later, or runs
    // slower, keeps losing the same few tiles).
    struct alignas(64) Share {
        // The share's first and end index, the first in the low half.
        std::atomic<std::uint64_t> range;
        int done;
    };
    const auto pack = [](std::uint64_t first, std::uint64_t end) { return first | end << 32; };
    Share shares[kMaxStepThreads];
    if (m_lastParts != parts) {
        m_partTiles.assign(static_cast<std::size_t>(parts), 1);
        m_lastParts = parts;
    }
    std::int64_t before = 0;
    for (int p = 0; p < parts; ++p)
        before += m_partTiles[static_cast<std::size_t>(p)];
    std::int64_t sum = 0;
    for (int p = 0; p < parts; ++p) {
        const std::uint64_t first
            = static_cast<std::uint64_t>(count * sum / std::max<std::int64_t>(before, 1));
        sum += m_partTiles[static_cast<std::size_t>(p)];
        const std::uint64_t end = p + 1 == parts
            ? static_cast<std::uint64_t>(count)
            : static_cast<std::uint64_t>(count * sum / std::max<std::int64_t>(before, 1));
        shares[p].range.store(pack(first, end), std::memory_order_relaxed);
        shares[p].done = 0;
    }
    auto job = [&](int part) {
        int done = 0;
        std::atomic<std::uint64_t>& own = shares[part].range;
        for (std::uint64_t r = own.load(std::memory_order_relaxed);;) {
            const std::uint64_t first = r & 0xFFFFFFFFu;
            if (first >= r >> 32)
                break;
            if (own.compare_exchange_weak(r, r + 1, std::memory_order_relaxed)) {
                one(static_cast<int>(first), part);
                ++done;
            }
        }
        for (int k = 1; k < parts; ++k) {
            std::atomic<std::uint64_t>& other = shares[(part + k) % parts].range;
            for (std::uint64_t r = other.load(std::memory_order_relaxed);;) {
                const std::uint64_t first = r & 0xFFFFFFFFu;
                const std::uint64_t end = r >> 32;
                if (first >= end)
                    break;
                if (other.compare_exchange_weak(r, pack(first, end - 1), std::memory_order_relaxed)) {
                    one(static_cast<int>(end - 1), part);
                    ++done;
                }
            }
        }
        shares[part].done = done;
    };
    CThreadPool::Shared().Run(parts, job);
    // At least one, so that a thread crowded out for a generation gets a share again.
    for (int p = 0; p < parts; ++p)
        m_partTiles[static_cast<std::size_t>(p)] = std::max(shares[p].done, 1);
    AddCensusChanges(changes, parts, phase);
}

void CTileActivity::RunAllTiles(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int parts)
{
    // A tile column at a time, column by column down the whole height as the cells lie in
    // memory; the results in tile order.
    FillRing(src, m_topology);
    const StepSpan span { src.Data(), dst.Data(), src.Stride(), src.Height() };
    const int used = std::min(std::max(parts, 1), m_tilesX);
    const std::size_t scratch = TileColumnScratchBytes(m_height, m_tilesY);
    if (kernels.column && m_columnScratch.size() < scratch * static_cast<std::size_t>(used) + 32)
        m_columnScratch.resize(scratch * static_cast<std::size_t>(used) + 32);
    std::uint8_t* scratchBase
        = m_columnScratch.data() + (32 - reinterpret_cast<std::uintptr_t>(m_columnScratch.data()) % 32) % 32;
    const int phase = m_phase ^ 1;
    CensusChange changes[kMaxStepThreads];
    std::atomic<int> next { 0 };
    auto job = [&](int part) {
        for (;;) {
            const int tx = next.fetch_add(1, std::memory_order_relaxed);
            if (tx >= m_tilesX)
                return;
            const int x0 = tx * kTileWidth;
            const int x1 = tx == m_tilesX - 1 ? m_width : x0 + kTileWidth;
            TileCounts* out
                = m_results.data() + static_cast<std::size_t>(tx) * static_cast<std::size_t>(m_tilesY);
            if (kernels.column) {
                kernels.column(span, tables, x0, x1, m_bandStart.data(), m_tilesY, out,
                    scratchBase + scratch * static_cast<std::size_t>(part));
            } else {
                for (int ty = 0; ty < m_tilesY; ++ty)
                    out[ty] = kernels.tile(span, tables, x0, x1, m_bandStart[static_cast<std::size_t>(ty)],
                        m_bandStart[static_cast<std::size_t>(ty) + 1]);
            }
            if (m_census)
                for (int ty = 0; ty < m_tilesY; ++ty)
                    StoreCensus(tx * m_tilesY + ty,
                        m_censusTile(dst, x0, x1, m_bandStart[static_cast<std::size_t>(ty)],
                            m_bandStart[static_cast<std::size_t>(ty) + 1]),
                        phase, changes[part]);
        }
    };
    if (used <= 1)
        job(0);
    else
        CThreadPool::Shared().Run(used, job);
    // After StepAll the caller sums the tiles again: their old counts were not the buffer's.
    AddCensusChanges(changes, used, phase);
}

void CTileActivity::MarkReaders()
{
    for (const std::int32_t t : m_marked)
        m_marks[static_cast<std::size_t>(t)] = 0;
    m_marked.clear();
    if (m_twoBackUnknown) {
        // After StepAll: every tile that changed marks its readers.
        for (const std::int32_t s : m_flagged)
            MarkFrom(s, m_flags[static_cast<std::size_t>(s)]);
        return;
    }
    // A tile is computed only where a change against two generations back meets a change since
    // the last: the first kind marks its readers, and each of them looks for the second among
    // the tiles it reads. So the tiles that only repeat with period 2 cost nothing at all.
    for (const std::int32_t s : m_flagged)
        MarkFrom(s, m_flags[static_cast<std::size_t>(s)] & kChangedAllTwoBack);
    for (const std::int32_t t : m_marked) {
        std::uint8_t& mark = m_marks[static_cast<std::size_t>(t)];
        if (!(mark & kMarkSinceLast) && ReadsChangeSinceLast(t))
            mark |= kMarkSinceLast;
    }
}

bool CTileActivity::ReadsChangeSinceLast(int t) const
{
    const int tx = t / m_tilesY;
    const int ty = t % m_tilesY;
    for (int ex = -1; ex <= 1; ++ex) {
        const int sx = tx + ex;
        if (sx < 0 || sx >= m_tilesX)
            continue;
        for (int ey = -1; ey <= 1; ++ey) {
            const int sy = ty + ey;
            if (sy < 0 || sy >= m_tilesY)
                continue;
            // The edge of the source next to this tile, as in MarkFrom.
            const std::uint16_t need = (ex | ey) == 0
                ? kChangedAny
                : static_cast<std::uint16_t>((ex > 0          ? kChangedLeft
                                                     : ex < 0 ? kChangedRight
                                                              : 0)
                    | (ey > 0        ? kChangedTop
                            : ey < 0 ? kChangedBottom
                                     : 0));
            const std::uint16_t f = m_flags[static_cast<std::size_t>(sx) * static_cast<std::size_t>(m_tilesY)
                + static_cast<std::size_t>(sy)];
            if ((f & need) == need)
                return true;
        }
    }
    const int edge = EdgeIndex(t);
    if (edge < 0)
        return false;
    const std::size_t reader = static_cast<std::size_t>(edge);
    for (std::int32_t i = m_sourceStart[reader]; i < m_sourceStart[reader + 1]; ++i)
        if (m_flags[static_cast<std::size_t>(m_ringSources[static_cast<std::size_t>(i)])] & kChangedAny)
            return true;
    return false;
}

std::uint32_t CTileActivity::BlocksToCompute(int t) const
{
    const int tx = t / m_tilesY;
    const int ty = t % m_tilesY;
    // The tiles inside the grid's edge are 64 x 64 and read no ring cells. Right after a step
    // of every tile the counts of dst's cells are not known, which the blocks kernel adds to.
    if (m_twoBackUnknown || tx == 0 || ty == 0 || tx == m_tilesX - 1 || ty == m_tilesY - 1)
        return kWholeTile;
    std::uint32_t sinceLast = 0;
    std::uint32_t twoBack = 0;
    for (int ex = -1; ex <= 1; ++ex) {
        for (int ey = -1; ey <= 1; ++ey) {
            const std::size_t s = static_cast<std::size_t>(tx + ex) * static_cast<std::size_t>(m_tilesY)
                + static_cast<std::size_t>(ty + ey);
            // An edit is in no flag.
            if (m_touchedFlag[s])
                return kWholeTile;
            if ((ex | ey) == 0)
                continue;
            // The edge of the neighbour next to this tile, as in ReadsChangeSinceLast, and the
            // blocks of this tile next to it.
            const std::uint16_t edge = static_cast<std::uint16_t>((ex > 0          ? kChangedLeft
                                                                          : ex < 0 ? kChangedRight
                                                                                   : 0)
                | (ey > 0        ? kChangedTop
                        : ey < 0 ? kChangedBottom
                                 : 0));
            const std::uint32_t next = (ex < 0          ? 0x0101u
                                               : ex > 0 ? 0x8080u
                                                        : kAllTileBlocks)
                & (ey < 0        ? 0x00FFu
                        : ey > 0 ? 0xFF00u
                                 : kAllTileBlocks);
            const std::uint16_t f = m_flags[s];
            if ((f & edge) == edge)
                sinceLast |= next;
            if (((f / kChangedSinceTwoBack) & edge) == edge)
                twoBack |= next;
        }
    }
    const std::uint32_t own = m_blocks[static_cast<std::size_t>(t)];
    sinceLast |= Neighbourhood(own & kAllTileBlocks);
    return sinceLast & (twoBack | Neighbourhood(own >> 16));
}

void CTileActivity::MarkFrom(int s, std::uint16_t f)
{
    const std::size_t tilesY = static_cast<std::size_t>(m_tilesY);
    const int sx = s / m_tilesY;
    const int sy = s % m_tilesY;
    for (int dx = -1; dx <= 1; ++dx) {
        const int tx = sx + dx;
        if (tx < 0 || tx >= m_tilesX)
            continue;
        for (int dy = -1; dy <= 1; ++dy) {
            const int ty = sy + dy;
            if (ty < 0 || ty >= m_tilesY)
                continue;
            // The neighbour reads this tile's column or row next to it, or its corner cell,
            // which lies in both.
            const std::uint16_t need = (dx | dy) == 0
                ? kChangedAny
                : static_cast<std::uint16_t>((dx < 0          ? kChangedLeft
                                                     : dx > 0 ? kChangedRight
                                                              : 0)
                    | (dy < 0        ? kChangedTop
                            : dy > 0 ? kChangedBottom
                                     : 0));
            const std::uint8_t mark = static_cast<std::uint8_t>(((f & need) == need ? kMarkSinceLast : 0)
                | (((f / kChangedSinceTwoBack) & need) == need ? kMarkSinceTwoBack : 0));
            if (mark)
                Mark(static_cast<std::size_t>(tx) * tilesY + static_cast<std::size_t>(ty), mark);
        }
    }
    const std::uint8_t any = static_cast<std::uint8_t>((f & kChangedAny ? kMarkSinceLast : 0)
        | (f & (kChangedAny * kChangedSinceTwoBack) ? kMarkSinceTwoBack : 0));
    const int edge = any ? EdgeIndex(s) : -1;
    const std::size_t source = static_cast<std::size_t>(edge);
    if (edge >= 0)
        for (std::int32_t i = m_ringStart[source]; i < m_ringStart[source + 1]; ++i)
            Mark(static_cast<std::size_t>(m_ringReaders[static_cast<std::size_t>(i)]), any);
}

void CTileActivity::Touch(int x, int y, std::uint8_t before, std::uint8_t after)
{
    const std::size_t tile = static_cast<std::size_t>(std::min(x / kTileWidth, m_tilesX - 1))
            * static_cast<std::size_t>(m_tilesY)
        + static_cast<std::size_t>(std::min(y / kTileHeight, m_tilesY - 1));
    const auto live = [](std::uint8_t s) { return s == Newborn || s == Survivor ? 1 : 0; };
    const auto nonWall = [](std::uint8_t s) { return s <= Survivor ? 1 : 0; };
    TileTally& tally = m_tally[tile];
    tally.live[m_phase] = static_cast<std::uint16_t>(tally.live[m_phase] + live(after) - live(before));
    tally.nonWall[m_phase]
        = static_cast<std::uint16_t>(tally.nonWall[m_phase] + nonWall(after) - nonWall(before));
    m_live[m_phase] += live(after) - live(before);
    m_nonWall[m_phase] += nonWall(after) - nonWall(before);
    // Every tile that reads the cell is computed next, as if it had changed both ways.
    const Bounds b = BoundsOf(static_cast<int>(tile));
    const std::uint16_t where = static_cast<std::uint16_t>(kChangedAny | (x == b.x0 ? kChangedLeft : 0)
        | (x == b.x1 - 1 ? kChangedRight : 0) | (y == b.y0 ? kChangedTop : 0)
        | (y == b.y1 - 1 ? kChangedBottom : 0));
    const std::uint16_t marked = m_touchedFlag[tile];
    if ((marked & where) == where)
        return;
    if (!marked)
        m_touched.push_back(static_cast<std::int32_t>(tile));
    m_touchedFlag[tile] = static_cast<std::uint16_t>(marked | where);
    MarkFrom(static_cast<int>(tile), where * (kChangedSinceLast + kChangedSinceTwoBack));
}

void CTileActivity::Cleared(
    int width, int height, Topology topology, const std::uint8_t born[9], const std::uint8_t survive[9])
{
    Prepare(width, height, topology, born, survive);
    m_changed.SetAll();
    m_denseLeft = 0;
    m_denseRun = kDenseRun;
    m_censusKnown = false;
    if (born[0]) {
        m_known = false;
        return;
    }
    // Empty in both buffers, and Empty stays Empty: every tile stands still.
    for (const std::int32_t t : m_marked)
        m_marks[static_cast<std::size_t>(t)] = 0;
    m_marked.clear();
    ClearTouched();
    std::fill(m_flags.begin(), m_flags.end(), std::uint16_t { 0 });
    std::fill(m_blocks.begin(), m_blocks.end(), std::uint32_t { 0 });
    m_flagged.clear();
    const int tiles = m_tilesX * m_tilesY;
    for (int t = 0; t < tiles; ++t) {
        const Bounds b = BoundsOf(t);
        const auto cells = static_cast<std::uint16_t>((b.x1 - b.x0) * (b.y1 - b.y0));
        m_tally[static_cast<std::size_t>(t)] = { { 0, 0 }, { cells, cells }, { 0, 0 } };
    }
    const std::int64_t cells = static_cast<std::int64_t>(width) * height;
    m_live[0] = m_live[1] = 0;
    m_nonWall[0] = m_nonWall[1] = cells;
    m_known = true;
    m_twoBackUnknown = false;
}

bool CTileActivity::TakeChangedTiles(std::vector<CellRect>& tiles)
{
    tiles.clear();
    const bool some = m_changed.Take(m_taken);
    if (some) {
        std::sort(m_taken.begin(), m_taken.end());
        tiles.reserve(m_taken.size());
        for (const std::int32_t t : m_taken) {
            const Bounds b = BoundsOf(t);
            tiles.push_back(CellRect { b.x0, b.y0, b.x1 - 1, b.y1 - 1 });
        }
    }
    // A tile changed in the last generation may change in the next ones without being computed
    // (it repeats with period 2): it counts as changed again from the next Step on. Without
    // flags the next Step computes every tile, and reports what changes.
    if (!m_known)
        return some;
    const auto keep = [&](std::int32_t t) {
        if (m_flags[static_cast<std::size_t>(t)] & kChangedAny)
            m_changed.AddRepeating(t);
    };
    if (some) {
        for (const std::int32_t t : m_taken)
            keep(t);
    } else {
        const int count = m_tilesX * m_tilesY;
        for (int t = 0; t < count; ++t)
            keep(t);
    }
    return some;
}

void CTileActivity::ClearTouched()
{
    for (const std::int32_t t : m_touched)
        m_touchedFlag[static_cast<std::size_t>(t)] = 0;
    m_touched.clear();
}

StepCounts CTileActivity::Step(CellBuffer& src, CellBuffer& dst, const StepTables& tables,
    const TileKernels& kernels, int threads, bool census)
{
    m_changed.Stepped();
    m_census = census;
    if (census) {
        const std::size_t tiles = static_cast<std::size_t>(m_tilesX) * static_cast<std::size_t>(m_tilesY);
        if (m_tileHash.size() != tiles) {
            m_tileHash.assign(tiles, TileHash {});
            m_censusKnown = false;
        }
        m_censusTile = CurrentCensusTile();
        // The tiles left alone need the census of both buffers. Counting them only reads the
        // cells, where computing every tile would write all of dst (on a big grid that has not
        // been touched, the pages the system must first clear).
        if (m_censusKnown)
            RecountTouched(src);
        else if (m_known)
            CountAllTiles(src, dst, AllParts(threads));
    }
    if (m_known)
        StepMarked(src, dst, tables, kernels, threads);
    else
        StepAll(src, dst, tables, kernels, threads);
    // An edited tile's old destination cells are not what the step made of the generation
    // before, so it must not pass for a period-2 tile in the next Step.
    for (const std::int32_t t : m_touched) {
        std::uint16_t& f = m_flags[static_cast<std::size_t>(t)];
        const bool listed = m_twoBackUnknown ? f != 0 : (f & kChangedAllTwoBack) != 0;
        if (!listed)
            m_flagged.push_back(t);
        f |= kChangedAny * kChangedSinceTwoBack;
        m_blocks[static_cast<std::size_t>(t)] |= kAllTileBlocks << 16;
    }
    ClearTouched();
    MarkReaders();
    m_phase ^= 1;
    m_censusKnown = census;
    return { m_live[m_phase], m_nonWall[m_phase] };
}

int CTileActivity::AllParts(int threads) const
{
    return threads > 0 ? threads : PlanStep(m_width, m_height, m_topology, 1).threads;
}

int CTileActivity::Parts(int threads, int tiles) const
{
    if (threads > 0)
        return std::clamp(threads, 1, std::max(tiles, 1));
    return std::clamp(tiles / kTilesPerThread, 1, std::min(StepCoreCount(), kMaxStepThreads));
}

void CTileActivity::StepAll(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads)
{
    const int tiles = m_tilesX * m_tilesY;
    RunAllTiles(src, dst, tables, kernels, AllParts(threads));
    // Nothing is known about the cells dst held, not even their counts. Both halves of the
    // tallies take the new counts: every tile the next Step does not compute stands still.
    const int phase = m_phase ^ 1;
    m_live[phase] = 0;
    m_nonWall[phase] = 0;
    m_flagged.clear();
    for (int t = 0; t < tiles; ++t) {
        TileCounts c = m_results[static_cast<std::size_t>(t)];
        c.changed &= kChangedAllSinceLast;
        TileTally& tally = m_tally[static_cast<std::size_t>(t)];
        tally.live[phase] = 0;
        tally.nonWall[phase] = 0;
        Record(t, c, phase);
        tally.live[m_phase] = tally.live[phase];
        tally.nonWall[m_phase] = tally.nonWall[phase];
        if (m_census) {
            tally.newborn[m_phase] = tally.newborn[phase];
            TileHash& h = m_tileHash[static_cast<std::size_t>(t)];
            h.hash[m_phase] = h.hash[phase];
        }
        if (c.changed)
            m_flagged.push_back(t);
    }
    m_live[m_phase] = m_live[phase];
    m_nonWall[m_phase] = m_nonWall[phase];
    if (m_census)
        SumCensus();
    m_computedCount = tiles;
    m_known = true;
    m_twoBackUnknown = true;
}

void CTileActivity::StepMarked(
    CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads)
{
    const int phase = m_phase ^ 1;
    const std::uint8_t need = m_twoBackUnknown ? kMarkSinceLast : kMarkSinceLast | kMarkSinceTwoBack;
    m_compute.clear();
    for (const std::int32_t t : m_marked)
        if ((m_marks[static_cast<std::size_t>(t)] & need) == need)
            m_compute.push_back(t);
    const int tiles = m_tilesX * m_tilesY;
    // The tiles left alone: their flags are taken after the tiles are computed, whose blocks to
    // compute are read from the flags of the last generation.
    const auto skip = [&] {
        for (const std::int32_t t : m_marked) {
            const std::size_t i = static_cast<std::size_t>(t);
            const std::uint8_t mark = m_marks[i];
            if ((mark & need) == need)
                continue;
            if (!(mark & kMarkSinceLast)) {
                // The neighbourhood stood still, and so did the tile in the last generation:
                // dst holds the same cells as src, with the same counts.
                m_flags[i] = 0;
                m_blocks[i] = 0;
            } else {
                // The neighbourhood is as two generations back: dst holds the next cells
                // already, and they differ from src's as much as src's differ from dst's.
                m_flags[i] &= kChangedAllSinceLast;
                m_blocks[i] &= kAllTileBlocks;
            }
        }
    };
    if (static_cast<double>(m_compute.size()) > kDenseShare * tiles) {
        skip();
        // Most tiles: all of them, the way the cells lie in memory. Computing a tile that could
        // be skipped gives the same cells and exact flags.
        RunAllTiles(src, dst, tables, kernels, AllParts(threads));
        m_flagged.clear();
        for (int t = 0; t < tiles; ++t) {
            Record(t, m_results[static_cast<std::size_t>(t)], phase);
            if (m_flags[static_cast<std::size_t>(t)] & kChangedAllTwoBack)
                m_flagged.push_back(t);
        }
        m_computedCount = tiles;
        m_twoBackUnknown = false;
        return;
    }
    for (const std::int32_t t : m_compute) {
        const Bounds b = BoundsOf(t);
        if (b.x0 == 0 || b.y0 == 0 || b.x1 == m_width || b.y1 == m_height)
            FillRingAround(src, m_topology, b.x0, b.x1, b.y0, b.y1);
    }
    std::sort(m_compute.begin(), m_compute.end());
    const int count = static_cast<int>(m_compute.size());
    m_need.resize(m_compute.size());
    m_resultBlocks.resize(m_compute.size());
    RunTiles(src, dst, tables, kernels, Parts(threads, count));
    skip();
    for (int i = 0; i < count; ++i) {
        const int t = m_compute[static_cast<std::size_t>(i)];
        const std::size_t k = static_cast<std::size_t>(t);
        TileCounts counts = m_results[static_cast<std::size_t>(i)];
        const bool blocks = m_need[static_cast<std::size_t>(i)] != kWholeTile;
        if (blocks) {
            // Only the blocks computed: the counts are dst's before, plus the change.
            counts.live += m_tally[k].live[phase];
            counts.nonWall = m_tally[k].nonWall[phase];
        }
        Record(t, counts, phase);
        // Record takes every block of a whole tile as changed the ways it changed.
        if (blocks)
            m_blocks[k] = m_resultBlocks[static_cast<std::size_t>(i)];
    }
    // The tiles that only changed since the last generation, repeating with period 2 where
    // nothing else changes, are found from the others (see MarkReaders).
    m_flagged.clear();
    for (const std::int32_t t : m_marked)
        if (m_flags[static_cast<std::size_t>(t)] & kChangedAllTwoBack)
            m_flagged.push_back(t);
    m_computedCount = count;
    if (!m_twoBackUnknown)
        m_denseRun = kDenseRun;
    m_twoBackUnknown = false;
}
