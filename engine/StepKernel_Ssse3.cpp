// The step on 16 cells at once, the same way as the AVX2 kernel (see there). Built with -mssse3;
// called only where the processor has SSSE3. SSSE3 has no byte blend, so masks select instead.
#include "StepKernel.h"

#include <tmmintrin.h>

namespace {

// At most 129 vectors per chunk, so the byte counters cannot overflow before they are folded.
constexpr int kChunkRows = 2048;
constexpr int kLanes = 16;

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

struct Rule {
    __m128i live, born, survive, zero, two;
};

inline __m128i RowSum(const std::uint8_t* l, std::size_t stride, const Rule& r)
{
    const __m128i a = _mm_shuffle_epi8(r.live, Load(l));
    const __m128i b = _mm_shuffle_epi8(r.live, Load(l + stride));
    const __m128i c = _mm_shuffle_epi8(r.live, Load(l + 2 * stride));
    return _mm_add_epi8(_mm_add_epi8(a, b), c);
}

// Row sums of rows first..first+n-1 (n >= 16) into rs[0..n).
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

inline __m128i Next(const std::uint8_t* rs, const std::uint8_t* mid, __m128i& wall, const Rule& r)
{
    const __m128i sum = _mm_add_epi8(_mm_add_epi8(Load(rs), Load(rs + 1)), Load(rs + 2));
    const __m128i state = Load(mid);
    const __m128i empty = _mm_cmpeq_epi8(state, r.zero);
    const __m128i fresh = Select(empty, _mm_shuffle_epi8(r.born, sum), _mm_shuffle_epi8(r.survive, sum));
    wall = _mm_cmpgt_epi8(state, r.two);
    return Select(wall, state, fresh);
}

// Rows 0..n-1 (n >= 16) of one column chunk; rs[i] is the row sum of row i - 1.
inline void Rows(const std::uint8_t* rs, const std::uint8_t* mid, std::uint8_t* out, int n, __m128i& walls,
    __m128i& zeros, const Rule& r)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        __m128i wall;
        const __m128i next = Next(rs + i, mid + i, wall, r);
        Store(out + i, next);
        walls = _mm_sub_epi8(walls, wall);
        zeros = _mm_sub_epi8(zeros, _mm_cmpeq_epi8(next, r.zero));
    }
    if (i < n) {
        // The last vector overlaps the one before; its lanes already counted are masked out.
        const int done = i;
        i = n - kLanes;
        // Lanes from done - i on.
        const __m128i fresh
            = _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                _mm_set1_epi8(static_cast<char>(done - i - 1)));
        __m128i wall;
        const __m128i next = Next(rs + i, mid + i, wall, r);
        Store(out + i, next);
        walls = _mm_sub_epi8(walls, _mm_and_si128(wall, fresh));
        zeros = _mm_sub_epi8(zeros, _mm_and_si128(_mm_cmpeq_epi8(next, r.zero), fresh));
    }
}

std::int64_t Total(__m128i v) { return _mm_cvtsi128_si64(v) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)); }

} // namespace

StepCounts StepColumnsSsse3(const StepSpan& span, const StepTables& t, int x0, int x1)
{
    const int h = span.height;
    const std::size_t stride = span.stride;
    const Rule r { Load(t.live), Load(t.born), Load(t.survive), _mm_setzero_si128(), _mm_set1_epi8(2) };
    alignas(64) std::uint8_t rs[kChunkRows + 2 * kLanes];
    const int chunks = (h + kChunkRows - 1) / kChunkRows;
    __m128i wallTotal = r.zero;
    __m128i zeroTotal = r.zero;
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* left = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = left + stride;
        std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        for (int c = 0; c < chunks; ++c) {
            const int y0 = static_cast<int>(static_cast<std::int64_t>(h) * c / chunks);
            const int y1 = static_cast<int>(static_cast<std::int64_t>(h) * (c + 1) / chunks);
            RowSums(left, stride, y0 - 1, y1 - y0 + 2, rs, r);
            __m128i walls = r.zero;
            __m128i zeros = r.zero;
            Rows(rs, mid + y0, out + y0, y1 - y0, walls, zeros, r);
            wallTotal = _mm_add_epi64(wallTotal, _mm_sad_epu8(walls, r.zero));
            zeroTotal = _mm_add_epi64(zeroTotal, _mm_sad_epu8(zeros, r.zero));
        }
    }
    const std::int64_t cells = static_cast<std::int64_t>(x1 - x0) * h;
    StepCounts counts {};
    counts.nonWall = cells - Total(wallTotal);
    counts.live = counts.nonWall - Total(zeroTotal);
    return counts;
}
