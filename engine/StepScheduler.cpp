#include "StepScheduler.h"

#include "CCellGrid.h"
#include "CThreadPool.h"
#include "StepConfig.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Each automatic thread gets at least this many cells, some 25 microseconds of work: on smaller
// shares, waking the workers and waiting for the slowest (on a busy machine, one that has lost
// its core for a while) costs more than the thread saves.
constexpr std::int64_t kCellsPerThread = std::int64_t { 1 } << 18;
// Fewer columns than this per thread and the threads mostly share cache lines.
constexpr int kMinColumnsPerThread = 16;
// Grids whose two buffers fit in the caches gain little from blocking.
constexpr std::int64_t kBlockedCells = std::int64_t { 1 } << 22;
// The columns a blocked pass keeps in flight (about depth + 2 of each buffer) should fit in a
// core's L2 cache.
constexpr std::int64_t kBlockBytes = 384 * 1024;
constexpr int kMaxAutoDepth = 8;

// The columns go out in pieces: a thread that loses its core to another program holds up the
// generation by the piece it is on, not by a whole share. Pieces of a single generation hold at
// least this many cells (some 10 microseconds of work, against one shared counter step), and
// at most so many go to a thread.
constexpr std::int64_t kCellsPerPiece = std::int64_t { 1 } << 17;
constexpr int kMostPiecesPerThread = 8;
// A blocked pass leaves a triangle at every boundary between pieces for its second phase,
// whose columns come from memory once more: fewer, wider pieces.
constexpr int kBlockedPiecesPerThread = 4;

struct alignas(64) ThreadCounts {
    StepCounts counts;
};

// Pieces 0..count-1 in shares of consecutive pieces, one a thread. A thread starts on its own
// share, the columns it had in the generation before and still has in its cache, and then
// takes what is left of the others' one piece at a time.
struct PieceShares {
    PieceShares(int count, int threads)
        : m_count(count)
        , m_threads(threads)
    {
        Reset();
    }

    // Every piece is to be done again.
    void Reset()
    {
        for (int t = 0; t < m_threads; ++t) {
            m_shares[t].next.store(FirstOf(t), std::memory_order_relaxed);
            m_shares[t].end = FirstOf(t + 1);
        }
    }

    // Runs fn(piece) for the pieces thread t gets, until none is left.
    template <typename Fn> void Run(int t, Fn fn)
    {
        for (int k = 0; k < m_threads; ++k) {
            Share& share = m_shares[(t + k) % m_threads];
            for (;;) {
                const int piece = share.next.fetch_add(1, std::memory_order_relaxed);
                if (piece >= share.end)
                    break;
                fn(piece);
            }
        }
    }

    struct alignas(64) Share {
        std::atomic<int> next;
        int end;
    };
    int FirstOf(int t) const { return static_cast<int>(static_cast<std::int64_t>(m_count) * t / m_threads); }

    int m_count;
    int m_threads;
    Share m_shares[kMaxStepThreads];
};

StepKernelFn KernelFor(StepPath path)
{
    switch (path) {
#if defined(TESSAREL_X86_PATHS)
    case StepPath::Avx2:
        return StepColumnsAvx2;
    case StepPath::Ssse3:
        return StepColumnsSsse3;
#else
    case StepPath::Avx2:
    case StepPath::Ssse3:
        break;
#endif
#if defined(TESSAREL_NEON_PATHS)
    case StepPath::Neon:
        return StepColumnsNeon;
#else
    case StepPath::Neon:
        break;
#endif
    case StepPath::Plain:
    case StepPath::Auto:
        break;
    }
    return StepColumnsPlain;
}

int FirstColumn(int width, int threads, int t)
{
    return static_cast<int>(static_cast<std::int64_t>(width) * t / threads);
}

StepCounts Sum(const ThreadCounts* counts, int threads)
{
    StepCounts total {};
    for (int t = 0; t < threads; ++t) {
        total.live += counts[t].counts.live;
        total.nonWall += counts[t].counts.nonWall;
    }
    return total;
}

// A blocked pass. Generation g lives in buffer g % 2, so generation g of a column overwrites
// generation g - 2 of it, which nothing needs any more once generation g - 1 of its neighbours
// is done. Phase A: a wavefront over each piece of columns, generation g of column x - g + 1
// right after generation g - 1 of column x - g + 2, shrinking by one column on each side per
// generation (a trapezoid). Phase B, after all of A: the triangle left over at each piece's
// right boundary, generation by generation; the last piece's boundary is the grid's edge, where
// the border ring joins the two sides. The pieces of a phase are independent, so any thread
// may take any of them; a piece at least 2 * depth columns wide keeps the triangles apart.
// A topology whose up-down join flips never comes here: that join pairs column x with column
// W - 1 - x, in another thread's range and at another point of the wavefront.
struct BlockedPass {
    std::uint8_t* data[2];
    std::size_t stride;
    int width;
    int height;
    int depth;
    int pieces;
    TopologyEdges edges;
    StepKernelFn kernel;
    const StepTables* tables;

    void Column(int g, int x, StepCounts& total) const
    {
        const StepSpan span { data[(g - 1) & 1], data[g & 1], stride, height };
        const StepCounts c = kernel(span, *tables, x, x + 1);
        if (g == depth) {
            total.live += c.live;
            total.nonWall += c.nonWall;
        }
        // The column's own ring cells, ready for generation g + 1.
        std::uint8_t* col = data[g & 1] + static_cast<std::size_t>(x + 1) * stride + 1;
        if (edges.joinsUpDown) {
            col[-1] = col[height - 1];
            col[height] = col[0];
        } else {
            col[-1] = Empty;
            col[height] = Empty;
        }
    }

    // The ring columns of generation g from its edge columns, corners included (they come with
    // the edge columns' own ring cells).
    void JoinEdges(int g) const
    {
        std::uint8_t* d = data[g & 1];
        std::uint8_t* ringLeft = d;
        std::uint8_t* ringRight = d + static_cast<std::size_t>(width + 1) * stride;
        const std::uint8_t* first = d + stride;
        const std::uint8_t* last = d + static_cast<std::size_t>(width) * stride;
        // A column with its two ring cells; the stride may hold padding after them.
        const std::size_t column = static_cast<std::size_t>(height) + 2;
        if (edges.flipsLeftRight) {
            std::reverse_copy(last, last + column, ringLeft);
            std::reverse_copy(first, first + column, ringRight);
        } else {
            std::memcpy(ringLeft, last, column);
            std::memcpy(ringRight, first, column);
        }
    }

    void Trapezoid(int p, StepCounts& total) const
    {
        const int x0 = FirstColumn(width, pieces, p);
        const int x1 = FirstColumn(width, pieces, p + 1);
        for (int x = x0; x < x1 + depth - 1; ++x) {
            for (int g = 1; g <= depth; ++g) {
                const int c = x - g + 1;
                if (c >= x0 + g - 1 && c < x1 - g + 1)
                    Column(g, c, total);
            }
        }
    }

    void Triangle(int p, StepCounts& total) const
    {
        const int b = FirstColumn(width, pieces, p + 1);
        for (int g = 2; g <= depth; ++g) {
            if (b == width) {
                if (edges.joinsLeftRight)
                    JoinEdges(g - 1);
                for (int c = width - g + 1; c < width; ++c)
                    Column(g, c, total);
                for (int c = 0; c < g - 1; ++c)
                    Column(g, c, total);
            } else {
                for (int c = b - g + 1; c < b + g - 1; ++c)
                    Column(g, c, total);
            }
        }
    }
};

enum class RingSide { Left, Right };

// Ring column -1 (Left) or W (Right), corners included, from the interior.
void FillRingColumn(CellBuffer& b, Topology t, RingSide side)
{
    const TopologyEdges& edges = EdgesOf(t);
    const int w = b.Width();
    const int h = b.Height();
    const bool left = side == RingSide::Left;
    std::uint8_t* ring = b.Column(left ? -1 : w);
    std::memset(ring - 1, Empty, b.Stride());
    if (!edges.joinsLeftRight)
        return;
    // The interior column across the left-right join, and the one on this side, which the ring
    // column on the far side holds.
    const std::uint8_t* across = b.Column(left ? w - 1 : 0);
    const std::uint8_t* near = b.Column(left ? 0 : w - 1);
    if (edges.flipsLeftRight)
        std::reverse_copy(across, across + h, ring);
    else
        std::memcpy(ring, across, static_cast<std::size_t>(h));
    if (!edges.joinsUpDown)
        return;
    // The corners: the cell reached across both joins. Across the up-down join lies row H - 1
    // (above) or 0 (below) of this ring column, or of the far one when that join flips; row y of
    // a ring column is row H - 1 - y of its interior column when the left-right join flips.
    const std::uint8_t* source = edges.flipsUpDown ? near : across;
    const auto row = [&](int y) { return edges.flipsLeftRight ? h - 1 - y : y; };
    ring[-1] = source[row(h - 1)];
    ring[h] = source[row(0)];
}

// The ring cells above and below interior column x (0..W-1), from the interior only.
struct RingRows {
    std::uint8_t top;
    std::uint8_t bottom;
};

RingRows RingRowsOf(const CellBuffer& b, const TopologyEdges& edges, int x)
{
    if (!edges.joinsUpDown)
        return { Empty, Empty };
    const int h = b.Height();
    const std::uint8_t* across = b.Column(edges.flipsUpDown ? b.Width() - 1 - x : x);
    return { across[h - 1], across[0] };
}

// The ring cells above and below interior columns x0..x1-1.
void FillRingRows(CellBuffer& b, Topology t, int x0, int x1)
{
    const TopologyEdges& edges = EdgesOf(t);
    const int h = b.Height();
    for (int x = x0; x < x1; ++x) {
        const RingRows ring = RingRowsOf(b, edges, x);
        std::uint8_t* col = b.Column(x);
        col[-1] = ring.top;
        col[h] = ring.bottom;
    }
}

} // namespace

TileKernels TileKernelsFor(StepPath path)
{
    // ARM64 steps its tiles with the plain kernel; the NEON kernel serves the dense step.
    switch (path) {
#if defined(TESSAREL_X86_PATHS)
    case StepPath::Avx2:
        return { StepTileAvx2, StepTileColumnAvx2, StepTileBlocksAvx2 };
    case StepPath::Ssse3:
        return { StepTileSsse3, nullptr, nullptr };
#else
    case StepPath::Avx2:
    case StepPath::Ssse3:
        break;
#endif
    case StepPath::Neon:
    case StepPath::Plain:
    case StepPath::Auto:
        break;
    }
    return { StepTilePlain, nullptr, nullptr };
}

void FillRing(CellBuffer& b, Topology t)
{
    FillRingColumn(b, t, RingSide::Left);
    FillRingColumn(b, t, RingSide::Right);
    FillRingRows(b, t, 0, b.Width());
}

bool RingSource(int width, int height, const TopologyEdges& edges, int x, int y, int& sx, int& sy)
{
    if (x < 0 || x >= width) {
        if (!edges.joinsLeftRight)
            return false;
        const bool left = x < 0;
        const int across = left ? width - 1 : 0;
        const int near = left ? 0 : width - 1;
        const auto row = [&](int r) { return edges.flipsLeftRight ? height - 1 - r : r; };
        if (y >= 0 && y < height) {
            sx = across;
            sy = row(y);
            return true;
        }
        // A corner: see FillRingColumn.
        if (!edges.joinsUpDown)
            return false;
        sx = edges.flipsUpDown ? near : across;
        sy = row(y < 0 ? height - 1 : 0);
        return true;
    }
    if (!edges.joinsUpDown)
        return false;
    sx = edges.flipsUpDown ? width - 1 - x : x;
    sy = y < 0 ? height - 1 : 0;
    return true;
}

void FillRingAround(CellBuffer& b, Topology t, int x0, int x1, int y0, int y1)
{
    const int w = b.Width();
    const int h = b.Height();
    const TopologyEdges& edges = EdgesOf(t);
    const auto fill = [&](int x, int y) {
        int sx = 0;
        int sy = 0;
        b.Column(x)[y] = RingSource(w, h, edges, x, y, sx, sy) ? b.Column(sx)[sy] : std::uint8_t { Empty };
    };
    for (int y = y0 - 1; y <= y1; ++y) {
        if (x0 == 0)
            fill(-1, y);
        if (x1 == w)
            fill(w, y);
    }
    for (int x = std::max(x0 - 1, 0); x <= std::min(x1, w - 1); ++x) {
        if (y0 == 0)
            fill(x, -1);
        if (y1 == h)
            fill(x, h);
    }
}

StepPlan PlanStep(int width, int height, Topology topology, int steps)
{
    StepPlan plan { KernelFor(CurrentStepPath()), TileKernelsFor(CurrentStepPath()), 1, 1 };
    const std::int64_t cells = static_cast<std::int64_t>(width) * height;

    const int setThreads = StepThreadSetting();
    if (setThreads > 0)
        plan.threads = std::min({ setThreads, width, kMaxStepThreads });
    else
        plan.threads = static_cast<int>(std::clamp<std::int64_t>(
            std::min<std::int64_t>(width / kMinColumnsPerThread, cells / kCellsPerThread), 1,
            std::min(StepCoreCount(), kMaxStepThreads)));

    int depth = StepBlockDepthSetting();
    if (depth == 0) {
        const std::int64_t fit = kBlockBytes / (2 * (static_cast<std::int64_t>(height) + 2)) - 2;
        depth
            = cells >= kBlockedCells ? static_cast<int>(std::clamp<std::int64_t>(fit, 1, kMaxAutoDepth)) : 1;
    }
    // Each range must hold both sides of its trapezoid.
    const int narrowest = width / plan.threads;
    depth = std::min({ depth, steps, narrowest / 2 });
    if (depth < 2 || EdgesOf(topology).flipsUpDown)
        depth = 1;
    plan.depth = depth;
    return plan;
}

int StepPieces(int width, int height, int threads, int depth)
{
    if (threads <= 1)
        return 1;
    if (depth >= 2) // PlanStep leaves every thread's range 2 * depth columns at least
        return std::max(threads, std::min(threads * kBlockedPiecesPerThread, width / (2 * depth)));
    const std::int64_t cells = static_cast<std::int64_t>(width) * height;
    const std::int64_t most = std::min<std::int64_t>({ cells / kCellsPerPiece, width / kMinColumnsPerThread,
        std::int64_t { threads } * kMostPiecesPerThread });
    return static_cast<int>(std::max<std::int64_t>(most, threads));
}

void StepRangesWithRing(CellBuffer& src, Topology topology, int threads, RangeStepFn step, void* context)
{
    const int width = src.Width();
    const int height = src.Height();
    threads = std::max(threads, 1);
    if (threads == 1) {
        FillRing(src, topology);
        step(context, 0, 0, width);
        return;
    }
    const int pieces = StepPieces(width, height, threads, 1);
    // The ring rows of the first and last column of every piece, which the neighbouring piece's
    // kernel reads too; each piece fills the rest of its own.
    for (int p = 0; p < pieces; ++p) {
        const int x0 = FirstColumn(width, pieces, p);
        const int x1 = FirstColumn(width, pieces, p + 1);
        FillRingRows(src, topology, x0, x0 + 1);
        FillRingRows(src, topology, std::max(x1 - 1, x0 + 1), x1);
    }
    PieceShares shares(pieces, threads);
    auto piece = [&](int p, int t) {
        const int x0 = FirstColumn(width, pieces, p);
        const int x1 = FirstColumn(width, pieces, p + 1);
        // Only the first and the last piece read a ring column.
        if (p == 0)
            FillRingColumn(src, topology, RingSide::Left);
        if (p == pieces - 1)
            FillRingColumn(src, topology, RingSide::Right);
        FillRingRows(src, topology, x0 + 1, x1 - 1);
        step(context, t, x0, x1);
    };
    auto job = [&](int t) { shares.Run(t, [&](int p) { piece(p, t); }); };
    CThreadPool::Shared().Run(threads, job);
}

StepCounts StepAllWithRing(
    CellBuffer& src, CellBuffer& dst, Topology topology, const StepTables& tables, const StepPlan& plan)
{
    struct Pass {
        StepSpan span;
        const StepTables* tables;
        StepKernelFn kernel;
        ThreadCounts counts[kMaxStepThreads]; // each thread adds up its own pieces'
    };
    Pass pass {};
    pass.span = { src.Data(), dst.Data(), src.Stride(), src.Height() };
    pass.tables = &tables;
    pass.kernel = plan.kernel;
    const int threads = std::max(plan.threads, 1);
    StepRangesWithRing(
        src, topology, threads,
        [](void* context, int t, int x0, int x1) {
            Pass& p = *static_cast<Pass*>(context);
            const StepCounts c = p.kernel(p.span, *p.tables, x0, x1);
            p.counts[t].counts.live += c.live;
            p.counts[t].counts.nonWall += c.nonWall;
        },
        &pass);
    return Sum(pass.counts, threads);
}

StepCounts StepBlocked(CellBuffer& cells, CellBuffer& work, Topology topology, const StepTables& tables,
    const StepPlan& plan, int depth)
{
    const std::size_t stride = cells.Stride();
    const int width = cells.Width();
    const int threads = std::max(plan.threads, 1);
    const int pieces = StepPieces(width, cells.Height(), threads, depth);
    ThreadCounts counts[kMaxStepThreads] {};
    const BlockedPass pass {
        { cells.Data(), work.Data() },
        stride,
        width,
        cells.Height(),
        depth,
        pieces,
        EdgesOf(topology),
        plan.kernel,
        &tables,
    };
    // Where the sides are not joined the ring columns stay Empty, in both buffers.
    std::memset(work.Data(), Empty, stride);
    std::memset(work.Data() + static_cast<std::size_t>(width + 1) * stride, Empty, stride);

    PieceShares shares(pieces, threads);
    auto trapezoids = [&](int t) { shares.Run(t, [&](int p) { pass.Trapezoid(p, counts[t].counts); }); };
    auto triangles = [&](int t) { shares.Run(t, [&](int p) { pass.Triangle(p, counts[t].counts); }); };
    CThreadPool::Shared().Run(threads, trapezoids);
    shares.Reset();
    CThreadPool::Shared().Run(threads, triangles);
    return Sum(counts, threads);
}
