// Built with -mavx2. Lane l of every vector walks its own stretch of the sequence, count / 8
// draws long, from a history jumped ahead to its start, so the recurrence runs eight words at
// a time with no lane waiting on another. The cells of eight draws per lane are then turned
// round into eight bytes per lane and copied to their place in the columns.
#include "RandomFill.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLanes = 8;
constexpr int kSteps = 512; // draws per lane between copies out
constexpr int kGroup = 8; // draws per lane turned into bytes at once

// RandCell on eight words, as all-ones or zero.
[[gnu::always_inline]] inline __m256i CellMask(__m256i s, __m256i threshold)
{
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(kRandCellMagic));
    const __m256i low39 = _mm256_set1_epi64x(kRandCellBits);
    const __m256i even = _mm256_and_si256(_mm256_mul_epu32(s, magic), low39);
    const __m256i odd = _mm256_and_si256(_mm256_mul_epu32(_mm256_srli_epi64(s, 32), magic), low39);
    return _mm256_blend_epi32(_mm256_cmpgt_epi64(threshold, even), _mm256_cmpgt_epi64(threshold, odd), 0xAA);
}

[[gnu::always_inline]] inline void StoreLanePair(std::uint8_t* low, std::uint8_t* high, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(low), v);
    _mm_storeh_pd(reinterpret_cast<double*>(high), _mm_castsi128_pd(v));
}

} // namespace

void FillRandCellsAvx2(const CellColumns& cells, std::uint64_t at, std::uint64_t count, const RandHistory& h,
    std::int32_t percent)
{
    const std::uint64_t stretch = count / kLanes / kGroup * kGroup;
    if (stretch < kGroup * 16) {
        FillRandCells(cells, at, count, h, percent);
        return;
    }

    // words[k][l]: word k of lane l's history, then the lane's draws of this round.
    alignas(32) std::uint32_t words[kRandLongLag + kSteps][kLanes];
    {
        const RandJump jump = RandJumpOf(stretch);
        RandHistory lane = h;
        for (int l = 0; l < kLanes; ++l) {
            if (l > 0)
                lane = AdvanceRandHistory(lane, jump);
            for (int k = 0; k < kRandLongLag; ++k)
                words[k][l] = lane[k];
        }
    }

    const __m256i threshold = _mm256_set1_epi64x(RandCellThreshold(percent));
    const __m256i one = _mm256_set1_epi8(1);
    // Byte 4 * s + l of each half to byte 4 * l + s: lanes' bytes together.
    const __m256i gather = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
        1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    alignas(32) std::uint8_t out[kLanes][kSteps];

    for (std::uint64_t done = 0; done < stretch;) {
        const int steps = static_cast<int>(std::min<std::uint64_t>(kSteps, stretch - done));
        __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[kRandLongLag - 3]));
        __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[kRandLongLag - 2]));
        __m256i c = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[kRandLongLag - 1]));
        for (int t = 0; t < steps; t += kGroup) {
            __m256i m[kGroup];
            for (int s = 0; s < kGroup; ++s) {
                const __m256i old = _mm256_load_si256(reinterpret_cast<const __m256i*>(words[t + s]));
                const __m256i next = _mm256_add_epi32(old, a);
                _mm256_store_si256(reinterpret_cast<__m256i*>(words[kRandLongLag + t + s]), next);
                a = b;
                b = c;
                c = next;
                m[s] = CellMask(next, threshold);
            }
            // Bytes of draws 0-3 and 4-7, lanes 0-3 in the low halves, 4-7 in the high ones.
            const __m256i first = _mm256_shuffle_epi8(
                _mm256_packs_epi16(_mm256_packs_epi32(m[0], m[1]), _mm256_packs_epi32(m[2], m[3])), gather);
            const __m256i second = _mm256_shuffle_epi8(
                _mm256_packs_epi16(_mm256_packs_epi32(m[4], m[5]), _mm256_packs_epi32(m[6], m[7])), gather);
            // Eight bytes a lane: lanes 0, 1 | 4, 5 in the one, 2, 3 | 6, 7 in the other.
            const __m256i lo = _mm256_and_si256(_mm256_unpacklo_epi32(first, second), one);
            const __m256i hi = _mm256_and_si256(_mm256_unpackhi_epi32(first, second), one);
            StoreLanePair(out[0] + t, out[1] + t, _mm256_castsi256_si128(lo));
            StoreLanePair(out[4] + t, out[5] + t, _mm256_extracti128_si256(lo, 1));
            StoreLanePair(out[2] + t, out[3] + t, _mm256_castsi256_si128(hi));
            StoreLanePair(out[6] + t, out[7] + t, _mm256_extracti128_si256(hi, 1));
        }
        for (int l = 0; l < kLanes; ++l)
            PutCells(cells, at + l * stretch + done, out[l], static_cast<std::size_t>(steps));
        std::memmove(words[0], words[steps], sizeof words[0] * kRandLongLag);
        done += static_cast<std::uint64_t>(steps);
    }

    // The last lane ends where the leftover draws begin.
    RandHistory rest;
    for (int k = 0; k < kRandLongLag; ++k)
        rest[k] = words[k][kLanes - 1];
    FillRandCells(cells, at + kLanes * stretch, count - kLanes * stretch, rest, percent);
}
