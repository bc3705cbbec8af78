// The step on 16 cells at once with ARM NEON, the same way as the SSSE3 and AVX2 kernels (see
// StepKernel_Avx2.cpp): row sums into a scratch array, block sums as three shifted loads of it,
// the rule as two table lookups by that sum, the walls kept as they are. NEON is part of every
// ARM64 processor, so this file is built only for ARM64 and needs no check at run time.
#include "StepKernel.h"

#include <arm_neon.h>

namespace {

// At most 129 vectors per chunk, so the byte counters cannot overflow before they are folded.
constexpr int kChunkRows = 2048;
constexpr int kLanes = 16;

inline uint8x16_t Load(const std::uint8_t* p) { return vld1q_u8(p); }
inline void Store(std::uint8_t* p, uint8x16_t v) { vst1q_u8(p, v); }

struct Rule {
    uint8x16_t live, born, survive, zero, two;
};

// Cell states and sums are below 16, so one table register holds each rule table.
inline uint8x16_t RowSum(const std::uint8_t* l, std::size_t stride, const Rule& r)
{
    const uint8x16_t a = vqtbl1q_u8(r.live, Load(l));
    const uint8x16_t b = vqtbl1q_u8(r.live, Load(l + stride));
    const uint8x16_t c = vqtbl1q_u8(r.live, Load(l + 2 * stride));
    return vaddq_u8(vaddq_u8(a, b), c);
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

inline uint8x16_t Next(const std::uint8_t* rs, const std::uint8_t* mid, uint8x16_t& wall, const Rule& r)
{
    const uint8x16_t sum = vaddq_u8(vaddq_u8(Load(rs), Load(rs + 1)), Load(rs + 2));
    const uint8x16_t state = Load(mid);
    const uint8x16_t empty = vceqq_u8(state, r.zero);
    const uint8x16_t fresh = vbslq_u8(empty, vqtbl1q_u8(r.born, sum), vqtbl1q_u8(r.survive, sum));
    wall = vcgtq_u8(state, r.two);
    return vbslq_u8(wall, state, fresh);
}

// Rows 0..n-1 (n >= 16) of one column chunk; rs[i] is the row sum of row i - 1. The masks are
// 0xFF a lane, so subtracting one counts it.
inline void Rows(const std::uint8_t* rs, const std::uint8_t* mid, std::uint8_t* out, int n, uint8x16_t& walls,
    uint8x16_t& zeros, const Rule& r)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        uint8x16_t wall;
        const uint8x16_t next = Next(rs + i, mid + i, wall, r);
        Store(out + i, next);
        walls = vsubq_u8(walls, wall);
        zeros = vsubq_u8(zeros, vceqq_u8(next, r.zero));
    }
    if (i < n) {
        // The last vector overlaps the one before; its lanes already counted are masked out.
        const int done = i;
        i = n - kLanes;
        static constexpr std::uint8_t kLaneIndex[kLanes]
            = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
        const uint8x16_t fresh
            = vcgeq_u8(vld1q_u8(kLaneIndex), vdupq_n_u8(static_cast<std::uint8_t>(done - i)));
        uint8x16_t wall;
        const uint8x16_t next = Next(rs + i, mid + i, wall, r);
        Store(out + i, next);
        walls = vsubq_u8(walls, vandq_u8(wall, fresh));
        zeros = vsubq_u8(zeros, vandq_u8(vceqq_u8(next, r.zero), fresh));
    }
}

} // namespace

StepCounts StepColumnsNeon(const StepSpan& span, const StepTables& t, int x0, int x1)
{
    const int h = span.height;
    if (h < kLanes)
        return StepColumnsPlain(span, t, x0, x1);
    const std::size_t stride = span.stride;
    const Rule r { Load(t.live), Load(t.born), Load(t.survive), vdupq_n_u8(0), vdupq_n_u8(2) };
    alignas(64) std::uint8_t rs[kChunkRows + 2 * kLanes];
    const int chunks = (h + kChunkRows - 1) / kChunkRows;
    std::int64_t wallTotal = 0;
    std::int64_t zeroTotal = 0;
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* left = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = left + stride;
        std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        for (int c = 0; c < chunks; ++c) {
            const int y0 = static_cast<int>(static_cast<std::int64_t>(h) * c / chunks);
            const int y1 = static_cast<int>(static_cast<std::int64_t>(h) * (c + 1) / chunks);
            RowSums(left, stride, y0 - 1, y1 - y0 + 2, rs, r);
            uint8x16_t walls = r.zero;
            uint8x16_t zeros = r.zero;
            Rows(rs, mid + y0, out + y0, y1 - y0, walls, zeros, r);
            wallTotal += vaddlvq_u8(walls);
            zeroTotal += vaddlvq_u8(zeros);
        }
    }
    const std::int64_t cells = static_cast<std::int64_t>(x1 - x0) * h;
    StepCounts counts {};
    counts.nonWall = cells - wallTotal;
    counts.live = counts.nonWall - zeroTotal;
    return counts;
}
