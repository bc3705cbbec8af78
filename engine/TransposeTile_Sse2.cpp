// SSE2, which every x86-64 has: built on x86-64 only.
#include "TransposeTile.h"

#include <emmintrin.h>

namespace {

// Afterwards byte i of r[j] is what byte j of r[i] was: four rounds of interleaving, bytes,
// then pairs, quads and eights.
[[gnu::always_inline]] inline void Transpose16(__m128i r[16])
{
    __m128i a[16], b[16];
    for (int p = 0; p < 8; ++p) {
        a[p * 2] = _mm_unpacklo_epi8(r[2 * p], r[2 * p + 1]);
        a[p * 2 + 1] = _mm_unpackhi_epi8(r[2 * p], r[2 * p + 1]);
    }
    for (int p = 0; p < 4; ++p) {
        for (int h = 0; h < 2; ++h) {
            b[p * 4 + h * 2] = _mm_unpacklo_epi16(a[(2 * p) * 2 + h], a[(2 * p + 1) * 2 + h]);
            b[p * 4 + h * 2 + 1] = _mm_unpackhi_epi16(a[(2 * p) * 2 + h], a[(2 * p + 1) * 2 + h]);
        }
    }
    for (int p = 0; p < 2; ++p) {
        for (int hh = 0; hh < 4; ++hh) {
            a[p * 8 + hh * 2] = _mm_unpacklo_epi32(b[(2 * p) * 4 + hh], b[(2 * p + 1) * 4 + hh]);
            a[p * 8 + hh * 2 + 1] = _mm_unpackhi_epi32(b[(2 * p) * 4 + hh], b[(2 * p + 1) * 4 + hh]);
        }
    }
    for (int c = 0; c < 8; ++c) {
        r[c * 2] = _mm_unpacklo_epi64(a[c], a[8 + c]);
        r[c * 2 + 1] = _mm_unpackhi_epi64(a[c], a[8 + c]);
    }
}

} // namespace

void TransposeTileSse2(const std::uint8_t* const* from, std::uint8_t (*out)[kTransposeTile])
{
    for (int bc = 0; bc < kTransposeTile; bc += 16) {
        for (int br = 0; br < kTransposeTile; br += 16) {
            __m128i r[16];
            for (int i = 0; i < 16; ++i)
                r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from[bc + i] + br));
            Transpose16(r);
            for (int j = 0; j < 16; ++j)
                _mm_store_si128(reinterpret_cast<__m128i*>(&out[br + j][bc]), r[j]);
        }
    }
}
