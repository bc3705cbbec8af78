// A block column is summarised in two passes over a scratch column of ranks: the ranks of its
// source columns are maxed row by row (16 rows at a time), then neighbouring rows are maxed in
// pairs `shift` times, each round halving the scratch column in place.
#include "CCellSummary.h"

#include "CCellGrid.h"
#include "CopyColumns.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// WallLife has the lowest rank of the three live states, so one `>=` test against 2 accepts
// WallLife 2, Survivor 3 and Newborn 4 and rejects Wall 1 and Empty 0.
constexpr std::uint8_t kLiveRank = SummaryRank(WallLife);
// HalveRanks writes one byte past the ranks, so each scratch column is allocated longer than its
// rows.
constexpr int kPad = 32;

#if defined(__SSE2__)
// Vector form of SummaryRank for 16 cells. A byte equals at most one state, so the masked ranks
// can be ORed together; Empty matches none and keeps rank 0.
__m128i Ranks(__m128i v)
{
    // Clamps as SummaryRank does: a byte of 200 becomes 4 and gets the rank of WallLife. Unclamped
    // it would match no state and count as Empty.
    v = _mm_min_epu8(v, _mm_set1_epi8(kCellStateCount - 1));
    const auto is = [v](int state, int rank) {
        return _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(state))),
            _mm_set1_epi8(static_cast<char>(rank)));
    };
    return _mm_or_si128(_mm_or_si128(is(Newborn, SummaryRank(Newborn)), is(Survivor, SummaryRank(Survivor))),
        _mm_or_si128(is(Wall, SummaryRank(Wall)), is(WallLife, SummaryRank(WallLife))));
}
#endif

// acc[i] = max(acc[i], rank of column[i]) for i < n; the first column sets acc.
void MaxRanks(std::uint8_t* acc, const std::uint8_t* column, int n, bool first)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i r = Ranks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + i)));
        // The scratch column still holds ranks of the previous block column, so the first source
        // column overwrites instead of maxing.
        if (!first)
            r = _mm_max_epu8(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), r);
    }
#endif
    for (; i < n; ++i) {
        const std::uint8_t r = SummaryRank(column[i]);
        acc[i] = first ? r : std::max(acc[i], r);
    }
}

// Maxes rows 2i and 2i + 1 into row i; returns the new length. acc has kPad spare bytes.
int HalveRanks(std::uint8_t* acc, int n)
{
    // With an odd n the last row has no partner; a 0 there, the lowest rank, lets it pass
    // unchanged. It is set in every round because the halved column leaves old ranks behind its
    // new end.
    acc[n] = 0;
    const int half = (n + 1) / 2;
    int i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi16(0x00ff);
    // Halving in place works because 32 bytes are loaded from 2i before 16 are stored at i, and
    // the next load starts at 2i + 32, beyond everything written.
    for (; 2 * i + 32 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + 2 * i + 16));
        // SSE2 has this 16-bit max: the even rows sit in the low bytes, the odd rows are shifted
        // down onto them. Ranks are at most 4, so the signed compare and the saturating pack
        // change nothing.
        const __m128i ma = _mm_max_epi16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8));
        const __m128i mb = _mm_max_epi16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), _mm_packus_epi16(ma, mb));
    }
#endif
    for (; i < half; ++i)
        acc[i] = std::max(acc[2 * i], acc[2 * i + 1]);
    return half;
}

// One block column: `count` source columns `stride` apart from `first` (their row 0 here),
// `n` rows of them, in blocks of 2^shift rows, into out[0 .. ceil(n / 2^shift)).
void SummarizeBlockColumn(const std::uint8_t* first, std::ptrdiff_t stride, int count, int n, int shift,
    std::uint8_t* acc, std::uint8_t* out)
{
    // `count` must be at least 1, since only column 0 initialises acc.
    for (int c = 0; c < count; ++c)
        MaxRanks(acc, first + c * stride, n, c == 0);
    // Each round rounds up, so a short last block survives: 10 rows with shift 2 go 10, 5, 3, for
    // blocks of 4, 4 and 2 rows.
    for (int s = 0; s < shift; ++s)
        n = HalveRanks(acc, n);
    for (int j = 0; j < n; ++j)
        out[j] = RankedState(acc[j]);
}

bool HasLive(const std::uint8_t* cells, int n)
{
    for (int i = 0; i < n; ++i) {
        if (SummaryRank(cells[i]) >= kLiveRank)
            return true;
    }
    return false;
}

} // namespace

void SummarizeGrid(const CCellGrid& grid, int shift, int bx, int by, int columns, int rows, std::uint8_t* out,
    std::ptrdiff_t stride)
{
    if (columns <= 0 || rows <= 0)
        return;
    const int y0 = by << shift;
    // Rows are clipped at the bottom edge: height 1000, shift 4, by 60 and rows 3 give y0 = 960
    // and n = 40, which still halves to 3 blocks.
    const int n
        = static_cast<int>(std::min<std::int64_t>(std::int64_t(by + rows) << shift, grid.m_height)) - y0;
    // Also valid for a grid one cell wide, where Column(1) is the border ring.
    const std::ptrdiff_t gridStride = grid.Column(1) - grid.Column(0);
    const int cellColumns
        = static_cast<int>(std::min<std::int64_t>(std::int64_t(columns) << shift, grid.m_width));
    const int threads = GridThreads(cellColumns, n, columns);
    auto part = [&](int t) {
        // One part's k1 is the next part's k0, so no column is missed or shared: 10 columns on 4
        // threads split at 0, 2, 5, 7, 10. Each part has its own acc, so the parts need no lock.
        const int k0 = static_cast<int>(std::int64_t(columns) * t / threads);
        const int k1 = static_cast<int>(std::int64_t(columns) * (t + 1) / threads);
        std::vector<std::uint8_t> acc(static_cast<std::size_t>(n) + kPad);
        for (int k = k0; k < k1; ++k) {
            const int x0 = (bx + k) << shift;
            const int count = std::min(1 << shift, grid.m_width - x0);
            SummarizeBlockColumn(
                grid.Column(x0) + y0, gridStride, count, n, shift, acc.data(), out + k * stride);
        }
    };
    CThreadPool::Shared().Run(threads, part);
}

int CCellSummary::FirstLevelFor(int width, int height)
{
    int k = 1;
    // At 32000 x 32000, level 2 needs 64,000,000 bytes, over the budget of 16,777,216; level 3
    // needs 16,000,000 and is taken.
    while (
        k < kMaxLevel && std::size_t(BlocksFor(width, k)) * std::size_t(BlocksFor(height, k)) > kLevelBudget)
        ++k;
    return k;
}

void CCellSummary::Reset()
{
    m_levels.clear();
    m_width = 0;
    m_height = 0;
}

void CCellSummary::Build(const CCellGrid& grid)
{
    m_width = grid.m_width;
    m_height = grid.m_height;
    const int first = FirstLevelFor(m_width, m_height);
    // Shapes change only with the grid's size: keep the memory of the levels otherwise.
    if (first != m_first)
        m_levels.clear();
    m_first = first;
    int last = first;
    // Stops at the first level that is a single block: a 4096 x 4096 grid keeps levels 1 to 12.
    while (last < kMaxLevel && (LevelWidth(last) > 1 || LevelHeight(last) > 1))
        ++last;
    m_levels.resize(static_cast<std::size_t>(last - first + 1));
    for (int k = first; k <= last; ++k)
        m_levels[k - first].resize(std::size_t(LevelWidth(k)) * std::size_t(LevelHeight(k)));

    SummarizeGrid(
        grid, first, 0, 0, LevelWidth(first), LevelHeight(first), m_levels[0].data(), LevelHeight(first));
    std::vector<std::uint8_t> acc(static_cast<std::size_t>(LevelHeight(first)) + kPad);
    // Higher levels are made from the states of the level below, not from the grid. The scratch
    // column fits them all, as no level is higher than the first.
    for (int k = first + 1; k <= last; ++k) {
        const std::vector<std::uint8_t>& below = m_levels[k - 1 - first];
        const int belowW = LevelWidth(k - 1);
        const int belowH = LevelHeight(k - 1);
        std::uint8_t* out = m_levels[k - first].data();
        for (int bx = 0; bx < LevelWidth(k); ++bx) {
            SummarizeBlockColumn(below.data() + std::size_t(2 * bx) * belowH, belowH,
                std::min(2, belowW - 2 * bx), belowH, 1, acc.data(), out + std::size_t(bx) * LevelHeight(k));
        }
    }
}

const std::uint8_t* CCellSummary::Column(int k, int bx) const
{
    return m_levels[k - m_first].data() + std::size_t(bx) * LevelHeight(k);
}

void CCellSummary::UpdateRect(const CCellGrid& grid, const CellRect& cells)
{
    // A grid of another size leaves the summary as it was; only Build takes on a new shape.
    if (!IsBuilt() || grid.m_width != m_width || grid.m_height != m_height)
        return;
    const CellRect r = ClipRect(cells, m_width, m_height);
    if (r.IsEmpty())
        return;
    // The rectangle's edges are inclusive: cells 5 to 8 at level 1 touch blocks 2 to 4.
    int bx0 = r.left >> m_first;
    int bx1 = r.right >> m_first;
    int by0 = r.top >> m_first;
    int by1 = r.bottom >> m_first;
    SummarizeGrid(grid, m_first, bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1,
        m_levels[0].data() + std::size_t(bx0) * LevelHeight(m_first) + by0, LevelHeight(m_first));
    for (int k = m_first + 1; k <= LastLevel(); ++k) {
        const std::uint8_t* below = m_levels[k - 1 - m_first].data();
        const int belowW = LevelWidth(k - 1);
        const int belowH = LevelHeight(k - 1);
        std::uint8_t* level = m_levels[k - m_first].data();
        bx0 >>= 1;
        bx1 >>= 1;
        by0 >>= 1;
        by1 >>= 1;
        for (int bx = bx0; bx <= bx1; ++bx) {
            for (int by = by0; by <= by1; ++by) {
                // The rank is recomputed from all the children rather than raised by the changed
                // one, because an edit can also lower it, as when the only live cell of a block
                // dies.
                std::uint8_t rank = 0;
                for (int i = 2 * bx; i < std::min(2 * bx + 2, belowW); ++i)
                    for (int j = 2 * by; j < std::min(2 * by + 2, belowH); ++j)
                        rank = std::max(rank, SummaryRank(below[std::size_t(i) * belowH + j]));
                level[std::size_t(bx) * LevelHeight(k) + by] = RankedState(rank);
            }
        }
    }
}

std::optional<CellRect> CCellSummary::LiveBounds(const CCellGrid& grid) const
{
    if (!IsBuilt() || grid.m_width != m_width || grid.m_height != m_height)
        return std::nullopt;
    // The live blocks' extent in the first level, then the exact edges inside its edge blocks.
    const int k = m_first;
    const int lw = LevelWidth(k);
    const int lh = LevelHeight(k);
    int bx0 = lw, bx1 = -1, by0 = lh, by1 = -1;
    for (int bx = 0; bx < lw; ++bx) {
        const std::uint8_t* column = Column(k, bx);
        for (int by = 0; by < lh; ++by) {
            if (SummaryRank(column[by]) >= kLiveRank) {
                bx0 = std::min(bx0, bx);
                bx1 = bx;
                by0 = std::min(by0, by);
                by1 = std::max(by1, by);
            }
        }
    }
    // No block passed the rank test, so bx1 kept its start value.
    if (bx1 < 0)
        return std::nullopt;
    const int side = 1 << k;
    const int rowsFrom = by0 * side;
    const int rowsTo = std::min(m_height, (by1 + 1) * side);
    const auto columnLive = [&](int x) { return HasLive(grid.Column(x) + rowsFrom, rowsTo - rowsFrom); };
    int x0 = bx0 * side;
    // Needs no bound: block column bx0 has a live block, so one of its cell columns is live. This
    // relies on the summary matching the grid's current cells.
    while (!columnLive(x0))
        ++x0;
    int x1 = std::min(m_width, (bx1 + 1) * side) - 1;
    while (!columnLive(x1))
        --x1;
    // Rows are searched only between the exact columns found above, which hold all live cells.
    const auto rowLive = [&](int y) {
        for (int x = x0; x <= x1; ++x) {
            if (SummaryRank(grid.Column(x)[y]) >= kLiveRank)
                return true;
        }
        return false;
    };
    int y0 = rowsFrom;
    while (!rowLive(y0))
        ++y0;
    int y1 = rowsTo - 1;
    while (!rowLive(y1))
        --y1;
    // Inclusive edges. With k = 1 and live cells (5, 9) and (8, 12), the blocks give columns 4 to
    // 9 and rows 8 to 13, which shrink to 5 to 8 and 9 to 12.
    return CellRect { x0, y0, x1, y1 };
}
