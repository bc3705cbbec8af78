// The step on 32 cells at once. Built with -mavx2; called only where the processor has AVX2.
//
// Per column and per chunk of rows: first the row sums (the liveness of the three neighbouring
// columns added, rows -1..n of the chunk) into a small scratch array that stays in L1, then the
// block sums as three shifted loads of it, the rule as two byte-table lookups by that sum, and
// the walls kept as they are. The counts gather in byte lanes and are folded every chunk.
#include "StepKernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// At most 129 vectors per chunk, so the byte counters cannot overflow before they are folded.
constexpr int kChunkRows = 4096;
constexpr int kLanes = 32;
// How many columns ahead the tile kernel asks for its cells.
constexpr int kPrefetchColumns = 2;

inline __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i Table(const std::uint8_t* t)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

struct Rule {
    __m256i live, born, survive, zero, two;
};

inline __m256i RowSum(const std::uint8_t* l, std::size_t stride, const Rule& r)
{
    const __m256i a = _mm256_shuffle_epi8(r.live, Load(l));
    const __m256i b = _mm256_shuffle_epi8(r.live, Load(l + stride));
    const __m256i c = _mm256_shuffle_epi8(r.live, Load(l + 2 * stride));
    return _mm256_add_epi8(_mm256_add_epi8(a, b), c);
}

// Row sums of rows first..first+n-1 (n >= 32) into rs[0..n).
inline void RowSums(
    const std::uint8_t* left, std::size_t stride, int first, int n, std::uint8_t* rs, const Rule& r)
{
    const std::uint8_t* l = left + first;
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        Store(rs + i, RowSum(l + i, stride, r));
    if (i < n) {
        i = n - kLanes;
        Store(rs + i, RowSum(l + i, stride, r));
    }
}

inline __m256i Next(const std::uint8_t* rs, const std::uint8_t* mid, __m256i& wall, const Rule& r)
{
    const __m256i sum = _mm256_add_epi8(_mm256_add_epi8(Load(rs), Load(rs + 1)), Load(rs + 2));
    const __m256i state = Load(mid);
    const __m256i empty = _mm256_cmpeq_epi8(state, r.zero);
    const __m256i fresh
        = _mm256_blendv_epi8(_mm256_shuffle_epi8(r.survive, sum), _mm256_shuffle_epi8(r.born, sum), empty);
    wall = _mm256_cmpgt_epi8(state, r.two);
    return _mm256_blendv_epi8(fresh, state, wall);
}

// Rows 0..n-1 (n >= 32) of one column chunk; rs[i] is the row sum of row i - 1.
inline void Rows(const std::uint8_t* rs, const std::uint8_t* mid, std::uint8_t* out, int n, __m256i& walls,
    __m256i& zeros, const Rule& r)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        __m256i wall;
        const __m256i next = Next(rs + i, mid + i, wall, r);
        Store(out + i, next);
        walls = _mm256_sub_epi8(walls, wall);
        zeros = _mm256_sub_epi8(zeros, _mm256_cmpeq_epi8(next, r.zero));
    }
    if (i < n) {
        // The last vector ends at row n - 1 and overlaps the one before; the lanes already
        // counted are masked out of the counts.
        const int done = i;
        i = n - kLanes;
        // Lanes from done - i on.
        const __m256i fresh
            = _mm256_cmpgt_epi8(_mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
                _mm256_set1_epi8(static_cast<char>(done - i - 1)));
        __m256i wall;
        const __m256i next = Next(rs + i, mid + i, wall, r);
        Store(out + i, next);
        walls = _mm256_sub_epi8(walls, _mm256_and_si256(wall, fresh));
        zeros = _mm256_sub_epi8(zeros, _mm256_and_si256(_mm256_cmpeq_epi8(next, r.zero), fresh));
    }
}

// Asks for rows first..first+n-1 of the source column that the same rows of the next column
// read new: of its three source columns the other two were read for this one. Loaded while
// this column's rows are computed, the next row sums need not wait for memory.
inline void PrefetchRows(const std::uint8_t* column, int first, int n)
{
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(column + first + n);
    for (std::uintptr_t line = reinterpret_cast<std::uintptr_t>(column + first) & ~std::uintptr_t { 63 };
         line < end; line += 64)
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
}

std::int64_t Total(__m256i v)
{
    const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_cvtsi128_si64(s) + _mm_extract_epi64(s, 1);
}

} // namespace

StepCounts StepColumnsAvx2(const StepSpan& span, const StepTables& t, int x0, int x1)
{
    const int h = span.height;
    if (h < kLanes)
        return StepColumnsSsse3(span, t, x0, x1);
    const std::size_t stride = span.stride;
    const Rule r { Table(t.live), Table(t.born), Table(t.survive), _mm256_setzero_si256(),
        _mm256_set1_epi8(2) };
    alignas(64) std::uint8_t rs[kChunkRows + 2 * kLanes];
    const int chunks = (h + kChunkRows - 1) / kChunkRows;
    __m256i wallTotal = r.zero;
    __m256i zeroTotal = r.zero;
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* left = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = left + stride;
        std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        for (int c = 0; c < chunks; ++c) {
            const int y0 = static_cast<int>(static_cast<std::int64_t>(h) * c / chunks);
            const int y1 = static_cast<int>(static_cast<std::int64_t>(h) * (c + 1) / chunks);
            RowSums(left, stride, y0 - 1, y1 - y0 + 2, rs, r);
            if (x + 1 < x1)
                PrefetchRows(left + 3 * stride, y0 - 1, y1 - y0 + 2);
            __m256i walls = r.zero;
            __m256i zeros = r.zero;
            Rows(rs, mid + y0, out + y0, y1 - y0, walls, zeros, r);
            wallTotal = _mm256_add_epi64(wallTotal, _mm256_sad_epu8(walls, r.zero));
            zeroTotal = _mm256_add_epi64(zeroTotal, _mm256_sad_epu8(zeros, r.zero));
        }
    }
    const std::int64_t cells = static_cast<std::int64_t>(x1 - x0) * h;
    StepCounts counts {};
    counts.nonWall = cells - Total(wallTotal);
    counts.live = counts.nonWall - Total(zeroTotal);
    return counts;
}

namespace {

// The live cells among each of 32 cells of a column and the cells above and below it, from
// three shifted loads, so that nothing is stored and read back.
inline __m256i ColumnSum(const std::uint8_t* column, const Rule& r)
{
    const __m256i a = _mm256_shuffle_epi8(r.live, Load(column - 1));
    const __m256i b = _mm256_shuffle_epi8(r.live, Load(column));
    const __m256i c = _mm256_shuffle_epi8(r.live, Load(column + 1));
    return _mm256_add_epi8(_mm256_add_epi8(a, b), c);
}

// One vector of a tile's column: 32 rows of the column at `here` stepped into `out`, the column
// on the right coming in (its sums of three rows kept in mid and pair for the two columns after
// it). What differs from the source is in each byte's low nibble, from the old cells of `out` in
// its high nibble (the states are below 8).
struct TileVector {
    __m256i next, old, wall, diff;
};

inline TileVector StepTileVector(const std::uint8_t* here, std::size_t stride, std::uint8_t* out,
    __m256i& pair, __m256i& mid, const Rule& r)
{
    const __m256i rightSum = ColumnSum(here + stride, r);
    const __m256i sum = _mm256_add_epi8(pair, rightSum);
    pair = _mm256_add_epi8(mid, rightSum);
    mid = rightSum;
    const __m256i state = Load(here);
    const __m256i empty = _mm256_cmpeq_epi8(state, r.zero);
    const __m256i fresh
        = _mm256_blendv_epi8(_mm256_shuffle_epi8(r.survive, sum), _mm256_shuffle_epi8(r.born, sum), empty);
    TileVector v;
    v.wall = _mm256_cmpgt_epi8(state, r.two);
    v.next = _mm256_blendv_epi8(fresh, state, v.wall);
    v.old = Load(out);
    Store(out, v.next);
    v.diff = _mm256_or_si256(
        _mm256_xor_si256(v.next, state), _mm256_slli_epi16(_mm256_xor_si256(v.next, v.old), 4));
    return v;
}

// A tile of `vectors` vectors a column: vector k holds rows at[k]..at[k]+31 of the tile, the
// last one ending at its last row and overlapping the one before unless the height is a
// multiple of 32 (`exact`). Each column's sums of three rows are made once, when the column
// comes in on the right, and kept in registers for the two columns after it.
template <int vectors, bool exact>
TileCounts TileOf(const StepSpan& span, const StepTables& t, int x0, int x1, int y0, int y1)
{
    const int n = y1 - y0;
    const std::size_t stride = span.stride;
    const Rule r { Table(t.live), Table(t.born), Table(t.survive), _mm256_setzero_si256(),
        _mm256_set1_epi8(2) };
    int at[vectors];
    for (int k = 0; k < vectors; ++k)
        at[k] = k + 1 < vectors ? k * kLanes : n - kLanes;
    // The lanes of the last vector that the one before has not counted.
    const __m256i lastFresh
        = _mm256_cmpgt_epi8(_mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
            _mm256_set1_epi8(static_cast<char>(vectors * kLanes - n - 1)));
    const std::uint8_t* src = span.src + static_cast<std::size_t>(x0) * stride + 1 + y0;
    std::uint8_t* dst = span.dst + static_cast<std::size_t>(x0 + 1) * stride + 1 + y0;
    // The column sums of this column, and of it and the one on its left.
    __m256i mid[vectors];
    __m256i pair[vectors];
    for (int k = 0; k < vectors; ++k) {
        mid[k] = ColumnSum(src + stride + at[k], r);
        pair[k] = _mm256_add_epi8(ColumnSum(src + at[k], r), mid[k]);
    }
    // What differs from the source (low nibble of each byte) and from the old destination (high
    // nibble): the states are below 8, so their differences fit. In the whole tile, in the first
    // vector (the first row) and the last (the last row), in the first and the last column.
    __m256i any = r.zero;
    __m256i top = r.zero;
    __m256i bottom = r.zero;
    __m256i first = r.zero;
    __m256i column = r.zero;
    __m256i walls = r.zero;
    __m256i zeros = r.zero;
    __m256i wallTotal = r.zero;
    __m256i zeroTotal = r.zero;
    // The byte counters take at most `vectors` a column; folded before they can overflow.
    constexpr int kFoldColumns = 255 / vectors;
    int unfolded = 0;
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* here = src + stride;
        const std::uint8_t* right = here + stride;
        column = r.zero;
        if (x + kPrefetchColumns < x1) {
            // Columns lie pages apart, where the processor's own prefetching does not follow;
            // the rows above and below the tile were written by other threads' tiles.
            const std::uint8_t* ahead = right + kPrefetchColumns * stride;
            _mm_prefetch(reinterpret_cast<const char*>(ahead - 1), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + n), _MM_HINT_T0);
            for (int k = 0; k < n; k += 64)
                _mm_prefetch(reinterpret_cast<const char*>(ahead + k), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(dst + kPrefetchColumns * stride), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(dst + kPrefetchColumns * stride + n - 1), _MM_HINT_T0);
        }
#pragma GCC unroll 8
        for (int k = 0; k < vectors; ++k) {
            const TileVector v = StepTileVector(here + at[k], stride, dst + at[k], pair[k], mid[k], r);
            const __m256i wall = v.wall;
            const __m256i next = v.next;
            const __m256i diff = v.diff;
            column = _mm256_or_si256(column, diff);
            if (k == 0)
                top = _mm256_or_si256(top, diff);
            if (k == vectors - 1)
                bottom = _mm256_or_si256(bottom, diff);
            const __m256i zero = _mm256_cmpeq_epi8(next, r.zero);
            if (!exact && k == vectors - 1) {
                walls = _mm256_sub_epi8(walls, _mm256_and_si256(wall, lastFresh));
                zeros = _mm256_sub_epi8(zeros, _mm256_and_si256(zero, lastFresh));
            } else {
                walls = _mm256_sub_epi8(walls, wall);
                zeros = _mm256_sub_epi8(zeros, zero);
            }
        }
        if (x == x0)
            first = column;
        any = _mm256_or_si256(any, column);
        if (++unfolded == kFoldColumns) {
            wallTotal = _mm256_add_epi64(wallTotal, _mm256_sad_epu8(walls, r.zero));
            zeroTotal = _mm256_add_epi64(zeroTotal, _mm256_sad_epu8(zeros, r.zero));
            walls = r.zero;
            zeros = r.zero;
            unfolded = 0;
        }
        src += stride;
        dst += stride;
    }
    wallTotal = _mm256_add_epi64(wallTotal, _mm256_sad_epu8(walls, r.zero));
    zeroTotal = _mm256_add_epi64(zeroTotal, _mm256_sad_epu8(zeros, r.zero));
    const std::int64_t count = static_cast<std::int64_t>(x1 - x0) * n;
    TileCounts counts {};
    counts.nonWall = static_cast<std::int32_t>(count - Total(wallTotal));
    counts.live = static_cast<std::int32_t>(counts.nonWall - Total(zeroTotal));
    const unsigned topByte = static_cast<unsigned>(_mm256_extract_epi8(top, 0));
    const unsigned bottomByte = static_cast<unsigned>(_mm256_extract_epi8(bottom, kLanes - 1));
    const auto bits = [&](unsigned nibble) {
        const __m256i mask = _mm256_set1_epi8(static_cast<char>(nibble));
        const auto has = [&](__m256i v) { return !_mm256_testz_si256(v, mask); };
        return static_cast<std::uint16_t>((has(any) ? kChangedAny : 0) | (has(first) ? kChangedLeft : 0)
            | (has(column) ? kChangedRight : 0) | (topByte & nibble ? kChangedTop : 0)
            | (bottomByte & nibble ? kChangedBottom : 0));
    };
    counts.changed
        = static_cast<std::uint16_t>(bits(0x0F) * kChangedSinceLast + bits(0xF0) * kChangedSinceTwoBack);
    return counts;
}

} // namespace

TileBlockCounts StepTileBlocksAvx2(
    const StepSpan& span, const StepTables& t, int x0, int y0, std::uint32_t compute)
{
    const std::size_t stride = span.stride;
    const Rule r { Table(t.live), Table(t.born), Table(t.survive), _mm256_setzero_si256(),
        _mm256_set1_epi8(2) };
    TileBlockCounts out {};
    // As in TileOf: differences from the source in the low nibble, from the old destination in
    // the high. The first and last column's, the first and the last row's (lane 0 of the upper
    // blocks, lane 31 of the lower ones).
    __m256i first = r.zero;
    __m256i last = r.zero;
    __m256i edge[2] = { r.zero, r.zero };
    // Empty cells, new and old, a byte counter each lane: at most 64 columns of each half.
    __m256i zeros = r.zero;
    __m256i oldZeros = r.zero;
    const __m256i low = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xF0));
    // Column by column as in TileOf, each half of a column only in the blocks to compute; a
    // half that starts after a block left alone first takes the sums of the two columns before.
    __m256i mid[2];
    __m256i pair[2];
    bool primed[2] = { false, false };
    const std::uint8_t* src = span.src + static_cast<std::size_t>(x0) * stride + 1 + y0;
    std::uint8_t* dst = span.dst + static_cast<std::size_t>(x0 + 1) * stride + 1 + y0;
    for (int g = 0; g < 8; ++g, src += kTileBlockColumns * stride, dst += kTileBlockColumns * stride) {
        const bool half[2] = { (compute >> g & 1u) != 0, (compute >> (g + 8) & 1u) != 0 };
        if (!half[0] && !half[1]) {
            primed[0] = primed[1] = false;
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            if (half[k] && !primed[k]) {
                mid[k] = ColumnSum(src + stride + k * kLanes, r);
                pair[k] = _mm256_add_epi8(ColumnSum(src + k * kLanes, r), mid[k]);
            }
            primed[k] = half[k];
        }
        __m256i block[2] = { r.zero, r.zero };
        const std::uint8_t* s = src;
        std::uint8_t* d = dst;
        for (int c = 0; c < kTileBlockColumns; ++c, s += stride, d += stride) {
            const std::uint8_t* here = s + stride;
            if (g * kTileBlockColumns + c + kPrefetchColumns < 64) {
                const std::uint8_t* ahead = here + (kPrefetchColumns + 1) * stride;
                if (half[0])
                    _mm_prefetch(reinterpret_cast<const char*>(ahead - 1), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
                if (half[1])
                    _mm_prefetch(reinterpret_cast<const char*>(ahead + 64), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(d + kPrefetchColumns * stride), _MM_HINT_T0);
            }
#pragma GCC unroll 2
            for (int k = 0; k < 2; ++k) {
                if (!half[k])
                    continue;
                const int at = k * kLanes;
                const TileVector v = StepTileVector(here + at, stride, d + at, pair[k], mid[k], r);
                const __m256i diff = v.diff;
                block[k] = _mm256_or_si256(block[k], diff);
                if (g == 0 && c == 0)
                    first = _mm256_or_si256(first, diff);
                if (g == 7 && c == kTileBlockColumns - 1)
                    last = _mm256_or_si256(last, diff);
                zeros = _mm256_sub_epi8(zeros, _mm256_cmpeq_epi8(v.next, r.zero));
                oldZeros = _mm256_sub_epi8(oldZeros, _mm256_cmpeq_epi8(v.old, r.zero));
            }
        }
        for (int k = 0; k < 2; ++k) {
            if (!half[k])
                continue;
            const int bit = g + 8 * k;
            if (!_mm256_testz_si256(block[k], low))
                out.blocks |= 1u << bit;
            if (!_mm256_testz_si256(block[k], high))
                out.blocks |= 1u << (16 + bit);
            edge[k] = _mm256_or_si256(edge[k], block[k]);
        }
    }
    out.liveChange = static_cast<std::int32_t>(
        Total(_mm256_sad_epu8(oldZeros, r.zero)) - Total(_mm256_sad_epu8(zeros, r.zero)));
    const unsigned topByte = static_cast<unsigned>(_mm256_extract_epi8(edge[0], 0));
    const unsigned bottomByte = static_cast<unsigned>(_mm256_extract_epi8(edge[1], kLanes - 1));
    const auto bits = [&](unsigned nibble, std::uint32_t blocks) {
        const __m256i mask = _mm256_set1_epi8(static_cast<char>(nibble));
        const auto has = [&](__m256i v) { return !_mm256_testz_si256(v, mask); };
        return static_cast<std::uint16_t>((blocks ? kChangedAny : 0) | (has(first) ? kChangedLeft : 0)
            | (has(last) ? kChangedRight : 0) | (topByte & nibble ? kChangedTop : 0)
            | (bottomByte & nibble ? kChangedBottom : 0));
    };
    out.changed = static_cast<std::uint16_t>(bits(0x0F, out.blocks & 0xFFFFu) * kChangedSinceLast
        + bits(0xF0, out.blocks >> 16) * kChangedSinceTwoBack);
    return out;
}

TileCounts StepTileAvx2(const StepSpan& span, const StepTables& t, int x0, int x1, int y0, int y1)
{
    static_assert(kMaxTileRows <= 6 * kLanes);
    const int n = y1 - y0;
    const bool exact = n % kLanes == 0;
    switch ((n + kLanes - 1) / kLanes) {
    case 1:
        if (exact)
            return TileOf<1, true>(span, t, x0, x1, y0, y1);
        break;
    case 2:
        return exact ? TileOf<2, true>(span, t, x0, x1, y0, y1) : TileOf<2, false>(span, t, x0, x1, y0, y1);
    case 3:
        return exact ? TileOf<3, true>(span, t, x0, x1, y0, y1) : TileOf<3, false>(span, t, x0, x1, y0, y1);
    case 4:
        return exact ? TileOf<4, true>(span, t, x0, x1, y0, y1) : TileOf<4, false>(span, t, x0, x1, y0, y1);
    case 5:
        return exact ? TileOf<5, true>(span, t, x0, x1, y0, y1) : TileOf<5, false>(span, t, x0, x1, y0, y1);
    case 6:
        return exact ? TileOf<6, true>(span, t, x0, x1, y0, y1) : TileOf<6, false>(span, t, x0, x1, y0, y1);
    default:
        break;
    }
    return StepTilePlain(span, t, x0, x1, y0, y1);
}

namespace {

// What StepTileColumnAvx2 gathers for one band.
struct BandSums {
    __m256i anyA, anyB, topA, topB, bottomA, bottomB, leftA, leftB, rightA, rightB, walls, zeros;
};

} // namespace

void StepTileColumnAvx2(const StepSpan& span, const StepTables& t, int x0, int x1, const int* bandStart,
    int bands, TileCounts* out, void* scratch)
{
    const int h = span.height;
    bool fits = h >= kLanes;
    for (int b = 0; b < bands; ++b)
        fits = fits && bandStart[b + 1] - bandStart[b] >= kLanes;
    if (!fits) {
        for (int b = 0; b < bands; ++b)
            out[b] = StepTileAvx2(span, t, x0, x1, bandStart[b], bandStart[b + 1]);
        return;
    }
    const std::size_t stride = span.stride;
    const Rule r { Table(t.live), Table(t.born), Table(t.survive), _mm256_setzero_si256(),
        _mm256_set1_epi8(2) };
    // The bands' sums, then the whole column's row sums, stored long before they are read.
    static_assert(sizeof(BandSums) == 384, "TileColumnScratchBytes");
    BandSums* state = static_cast<BandSums*>(scratch);
    for (int b = 0; b < bands; ++b)
        state[b] = BandSums { r.zero, r.zero, r.zero, r.zero, r.zero, r.zero, r.zero, r.zero, r.zero, r.zero,
            r.zero, r.zero };
    std::uint8_t* rs = reinterpret_cast<std::uint8_t*>(state + bands);
    const __m256i all = _mm256_cmpeq_epi8(r.zero, r.zero);
    const __m256i lanes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
        19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* l = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = l + stride;
        std::uint8_t* col = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        RowSums(l, stride, -1, h + 2, rs, r);
        for (int b = 0; b < bands; ++b) {
            BandSums& s = state[static_cast<std::size_t>(b)];
            const int y0 = bandStart[b];
            const int n = bandStart[b + 1] - y0;
            const int lastAt = n - kLanes;
            const int overlap = (kLanes - n % kLanes) % kLanes;
            __m256i walls = r.zero;
            __m256i zeros = r.zero;
            __m256i columnA = r.zero;
            __m256i columnB = r.zero;
            const auto one = [&](int i, __m256i fresh, __m256i& a, __m256i& d) {
                __m256i wall;
                std::uint8_t* o = col + y0 + i;
                const std::uint8_t* m = mid + y0 + i;
                const __m256i old = Load(o);
                const __m256i next = Next(rs + y0 + i, m, wall, r);
                Store(o, next);
                a = _mm256_xor_si256(next, Load(m));
                d = _mm256_xor_si256(next, old);
                columnA = _mm256_or_si256(columnA, a);
                columnB = _mm256_or_si256(columnB, d);
                walls = _mm256_sub_epi8(walls, _mm256_and_si256(wall, fresh));
                zeros = _mm256_sub_epi8(zeros, _mm256_and_si256(_mm256_cmpeq_epi8(next, r.zero), fresh));
            };
            __m256i a;
            __m256i d;
            one(0, all, a, d);
            s.topA = _mm256_or_si256(s.topA, a);
            s.topB = _mm256_or_si256(s.topB, d);
            for (int i = kLanes; i < lastAt; i += kLanes)
                one(i, all, a, d);
            if (lastAt > 0)
                one(lastAt,
                    overlap ? _mm256_cmpgt_epi8(lanes, _mm256_set1_epi8(static_cast<char>(overlap - 1)))
                            : all,
                    a, d);
            s.bottomA = _mm256_or_si256(s.bottomA, a);
            s.bottomB = _mm256_or_si256(s.bottomB, d);
            s.anyA = _mm256_or_si256(s.anyA, columnA);
            s.anyB = _mm256_or_si256(s.anyB, columnB);
            if (x == x0) {
                s.leftA = columnA;
                s.leftB = columnB;
            }
            s.rightA = columnA;
            s.rightB = columnB;
            s.walls = _mm256_add_epi64(s.walls, _mm256_sad_epu8(walls, r.zero));
            s.zeros = _mm256_add_epi64(s.zeros, _mm256_sad_epu8(zeros, r.zero));
        }
    }
    const auto bits = [](__m256i any, __m256i left, __m256i right, __m256i top, __m256i bottom) {
        return static_cast<std::uint16_t>((_mm256_testz_si256(any, any) ? 0 : kChangedAny)
            | (_mm256_testz_si256(left, left) ? 0 : kChangedLeft)
            | (_mm256_testz_si256(right, right) ? 0 : kChangedRight)
            | (_mm256_extract_epi8(top, 0) ? kChangedTop : 0)
            | (_mm256_extract_epi8(bottom, kLanes - 1) ? kChangedBottom : 0));
    };
    for (int b = 0; b < bands; ++b) {
        const BandSums& s = state[static_cast<std::size_t>(b)];
        const std::int64_t cells = static_cast<std::int64_t>(x1 - x0) * (bandStart[b + 1] - bandStart[b]);
        TileCounts& c = out[b];
        c.nonWall = static_cast<std::int32_t>(cells - Total(s.walls));
        c.live = static_cast<std::int32_t>(c.nonWall - Total(s.zeros));
        c.changed = static_cast<std::uint16_t>(
            bits(s.anyA, s.leftA, s.rightA, s.topA, s.bottomA) * kChangedSinceLast
            + bits(s.anyB, s.leftB, s.rightB, s.topB, s.bottomB) * kChangedSinceTwoBack);
    }
}

namespace {

// The census kernel steps 128 rows (two hash chunks) at a time and takes their census from
// the four new vectors before they leave the registers.
constexpr int kBlockRows = 4 * kLanes;
// Blocks between two folds of the state bytes (each block adds up to 16 to a lane), even so
// that the class bytes, folded every two blocks, are folded there too.
constexpr int kFoldStateBlocks = 14;

struct CensusSums {
    __m256i classOf; // a state's class at bits 0-1
    __m256i classOfHigh; // at bits 4-5
    __m256i columnKey;
    __m256i states; // bytes
    // Bytes with two 4-bit fields, each adding the classes of two vectors' lanes: up to 6 per
    // block, so folded every two blocks.
    __m256i classes;
    __m256i statesTotal, classesTotal, classesLowTotal, hash; // 64-bit lanes
};

inline __m256i LoadKeys(const std::uint64_t* keys)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys));
}

// The census of rows 0..127 of a block, from the cells of rows 0-31, 32-63 (the first hash chunk),
// 64-95 and 96-127 (the second). `keys`: the four words' keys; with Masked, `words` keeps only
// the words of chunks that hold a row.
template <bool Masked>
inline void CensusBlock(
    __m256i v0, __m256i v1, __m256i v2, __m256i v3, const std::uint64_t* keys, __m256i words, CensusSums& c)
{
    // Lane 0 of a holds the classes of cells i and 32 + i of the first chunk, lane 1 those of
    // 16 + i and 48 + i; b the same of the second chunk.
    const __m256i a
        = _mm256_or_si256(_mm256_shuffle_epi8(c.classOf, v0), _mm256_shuffle_epi8(c.classOfHigh, v1));
    const __m256i b
        = _mm256_or_si256(_mm256_shuffle_epi8(c.classOf, v2), _mm256_shuffle_epi8(c.classOfHigh, v3));
    c.states = _mm256_add_epi8(c.states, _mm256_add_epi8(_mm256_add_epi8(v0, v1), _mm256_add_epi8(v2, v3)));
    c.classes = _mm256_add_epi8(c.classes, _mm256_add_epi8(a, b));
    const __m256i packed = _mm256_or_si256(
        _mm256_permute2x128_si256(a, b, 0x20), _mm256_slli_epi16(_mm256_permute2x128_si256(a, b, 0x31), 2));
    const __m256i x = _mm256_add_epi32(packed, _mm256_xor_si256(LoadKeys(keys), c.columnKey));
    __m256i terms = _mm256_mul_epu32(x, _mm256_srli_epi64(x, 32));
    if constexpr (Masked)
        terms = _mm256_and_si256(terms, words);
    c.hash = _mm256_add_epi64(c.hash, terms);
}

inline void FoldClasses(CensusSums& c)
{
    const __m256i zero = _mm256_setzero_si256();
    c.classesTotal = _mm256_add_epi64(c.classesTotal, _mm256_sad_epu8(c.classes, zero));
    c.classesLowTotal = _mm256_add_epi64(
        c.classesLowTotal, _mm256_sad_epu8(_mm256_and_si256(c.classes, _mm256_set1_epi8(15)), zero));
    c.classes = zero;
}

inline void FoldStates(CensusSums& c)
{
    const __m256i zero = _mm256_setzero_si256();
    c.statesTotal = _mm256_add_epi64(c.statesTotal, _mm256_sad_epu8(c.states, zero));
    c.states = zero;
}

// The census of `rows` (1..128) cells from memory, a block that starts a hash chunk; the
// cells past them count as Empty, the chunks past them not at all. Folds.
void CensusRows(const std::uint8_t* cells, int rows, const std::uint64_t* keys, CensusSums& c)
{
    alignas(32) std::uint8_t block[kBlockRows] = {};
    std::memcpy(block, cells, static_cast<std::size_t>(rows));
    // The keys past the column's last chunk may lie past the table: only read what counts.
    alignas(32) std::uint64_t blockKeys[4] = { keys[0], keys[1], 0, 0 };
    if (rows > 64) {
        blockKeys[2] = keys[2];
        blockKeys[3] = keys[3];
    }
    const __m256i words = rows > 64 ? _mm256_set1_epi8(-1) : _mm256_setr_epi64x(-1, -1, 0, 0);
    CensusBlock<true>(Load(block), Load(block + kLanes), Load(block + 2 * kLanes), Load(block + 3 * kLanes),
        blockKeys, words, c);
    FoldClasses(c);
    FoldStates(c);
}

// One block of a chunk: rs[i] is the row sum of the block's row i - 1.
template <bool CountWalls>
inline void StepBlock(const std::uint8_t* rs, const std::uint8_t* mid, std::uint8_t* out,
    const std::uint64_t* keys, __m256i& walls, CensusSums& c, const Rule& r)
{
    __m256i wall;
    const __m256i v0 = Next(rs, mid, wall, r);
    Store(out, v0);
    if constexpr (CountWalls)
        walls = _mm256_sub_epi8(walls, wall);
    const __m256i v1 = Next(rs + kLanes, mid + kLanes, wall, r);
    Store(out + kLanes, v1);
    if constexpr (CountWalls)
        walls = _mm256_sub_epi8(walls, wall);
    const __m256i v2 = Next(rs + 2 * kLanes, mid + 2 * kLanes, wall, r);
    Store(out + 2 * kLanes, v2);
    if constexpr (CountWalls)
        walls = _mm256_sub_epi8(walls, wall);
    const __m256i v3 = Next(rs + 3 * kLanes, mid + 3 * kLanes, wall, r);
    Store(out + 3 * kLanes, v3);
    if constexpr (CountWalls)
        walls = _mm256_sub_epi8(walls, wall);
    CensusBlock<false>(v0, v1, v2, v3, keys, r.zero, c);
}

// Rows first..n-1 (n >= 32) of a chunk, fewer than a block: stepped like Rows (of the counts
// only the walls, where asked), then counted from memory.
template <bool CountWalls>
inline void StepLastRows(const std::uint8_t* rs, const std::uint8_t* mid, std::uint8_t* out, int first, int n,
    const std::uint64_t* keys, __m256i& walls, CensusSums& c, const Rule& r)
{
    int i = first;
    __m256i wall;
    for (; i + kLanes <= n; i += kLanes) {
        Store(out + i, Next(rs + i, mid + i, wall, r));
        if constexpr (CountWalls)
            walls = _mm256_sub_epi8(walls, wall);
    }
    if (i < n) {
        // The last vector ends at row n - 1; the lanes it shares with the one before stay out
        // of the count.
        const int last = n - kLanes;
        const __m256i fresh
            = _mm256_cmpgt_epi8(_mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31),
                _mm256_set1_epi8(static_cast<char>(i - last - 1)));
        Store(out + last, Next(rs + last, mid + last, wall, r));
        if constexpr (CountWalls)
            walls = _mm256_sub_epi8(walls, _mm256_and_si256(wall, fresh));
    }
    CensusRows(out + first, n - first, keys, c);
}

template <bool CountWalls>
void StepCensusColumns(const StepSpan& span, const StepTables& t, int x0, int x1, const std::uint64_t* keys,
    const std::uint64_t* columnKeys, StepCensus& census)
{
    const int h = span.height;
    const std::size_t stride = span.stride;
    const __m256i zero = _mm256_setzero_si256();
    const std::int8_t k1 = 1, k2 = 2, k3 = 3, h1 = 16, h2 = 32, h3 = 48;
    CensusSums c {};
    c.classOf = _mm256_setr_epi8(0, k1, k1, k2, k3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, k1, k1, k2, k3, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0);
    c.classOfHigh = _mm256_setr_epi8(0, h1, h1, h2, h3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, h1, h1, h2, h3, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::int64_t walls = 0;
    if (h < kLanes) {
        const StepCounts counts = StepColumnsSsse3(span, t, x0, x1);
        walls = static_cast<std::int64_t>(x1 - x0) * h - counts.nonWall;
        for (int x = x0; x < x1; ++x) {
            c.columnKey = _mm256_set1_epi64x(static_cast<long long>(columnKeys[x]));
            CensusRows(span.dst + static_cast<std::size_t>(x + 1) * stride + 1, h, keys, c);
        }
    } else {
        const Rule r { Table(t.live), Table(t.born), Table(t.survive), zero, _mm256_set1_epi8(2) };
        alignas(64) std::uint8_t rs[kChunkRows + 2 * kLanes];
        // Chunks of whole blocks but the last, so that each starts a hash chunk.
        const int chunks = (h + kChunkRows - 1) / kChunkRows;
        const int chunkRows = ((h + chunks - 1) / chunks + kBlockRows - 1) / kBlockRows * kBlockRows;
        __m256i wallTotal = zero;
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* left = span.src + static_cast<std::size_t>(x) * stride + 1;
            const std::uint8_t* mid = left + stride;
            std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
            c.columnKey = _mm256_set1_epi64x(static_cast<long long>(columnKeys[x]));
            for (int y0 = 0; y0 < h; y0 += chunkRows) {
                const int n = std::min(chunkRows, h - y0);
                RowSums(left, stride, y0 - 1, n + 2, rs, r);
                if (x + 1 < x1)
                    PrefetchRows(left + 3 * stride, y0 - 1, n + 2);
                const std::uint8_t* m = mid + y0;
                std::uint8_t* o = out + y0;
                const std::uint64_t* k = keys + y0 / 32;
                __m256i wallBytes = zero;
                const int blocks = n / kBlockRows;
                for (int b = 0; b < blocks;) {
                    const int end = std::min(blocks, b + kFoldStateBlocks);
                    for (; b + 1 < end; b += 2) {
                        const int i = b * kBlockRows;
                        StepBlock<CountWalls>(rs + i, m + i, o + i, k + 4 * b, wallBytes, c, r);
                        StepBlock<CountWalls>(rs + i + kBlockRows, m + i + kBlockRows, o + i + kBlockRows,
                            k + 4 * b + 4, wallBytes, c, r);
                        FoldClasses(c);
                    }
                    if (b < end) {
                        const int i = b * kBlockRows;
                        StepBlock<CountWalls>(rs + i, m + i, o + i, k + 4 * b, wallBytes, c, r);
                        FoldClasses(c);
                        ++b;
                    }
                    FoldStates(c);
                }
                if (blocks * kBlockRows < n)
                    StepLastRows<CountWalls>(
                        rs, m, o, blocks * kBlockRows, n, k + 4 * blocks, wallBytes, c, r);
                wallTotal = _mm256_add_epi64(wallTotal, _mm256_sad_epu8(wallBytes, zero));
            }
        }
        walls = Total(wallTotal);
    }
    if constexpr (CountWalls)
        census.walls += walls;
    census.stateSum += Total(c.statesTotal);
    const std::int64_t low = Total(c.classesLowTotal);
    census.classSum += low + (Total(c.classesTotal) - low) / 16;
    const __m128i hash = _mm_add_epi64(_mm256_castsi256_si128(c.hash), _mm256_extracti128_si256(c.hash, 1));
    census.hash += static_cast<std::uint64_t>(_mm_cvtsi128_si64(hash))
        + static_cast<std::uint64_t>(_mm_extract_epi64(hash, 1));
}

} // namespace

void StepCensusColumnsAvx2(const StepSpan& span, const StepTables& t, int x0, int x1,
    const std::uint64_t* keys, const std::uint64_t* columnKeys, bool countWalls, StepCensus& census)
{
    if (countWalls)
        StepCensusColumns<true>(span, t, x0, x1, keys, columnKeys, census);
    else
        StepCensusColumns<false>(span, t, x0, x1, keys, columnKeys, census);
}
