// The tile census 64 cells (one hash chunk) at a time, in 128-bit halves of the AVX2 census
// (GridCensus_Avx2.cpp): a tile column is only one or two chunks long. Built with -mavx2;
// called only where the processor has AVX2.
#include "CensusColumns.h"
#include "TileCensus.h"

#include <immintrin.h>

#include <cstring>

namespace {

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

// 64 cells from p into the hash, the chunk's two words keyed by `keys` ^ the column's; their
// Newborn cells into the byte counters (each lane gains at most 2).
inline void Chunk(
    const std::uint8_t* p, const std::uint64_t* keys, __m128i columnKey, __m128i& hash, __m256i& newborn)
{
    const __m256i classOf = _mm256_setr_epi8(
        0, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i a = Load(p);
    const __m256i b = Load(p + 32);
    newborn = _mm256_sub_epi8(newborn, _mm256_cmpeq_epi8(a, one));
    newborn = _mm256_sub_epi8(newborn, _mm256_cmpeq_epi8(b, one));
    // Lane 0: cells i and 32 + i at bits 0 and 4; lane 1: cells 16 + i and 48 + i.
    const __m256i v = _mm256_or_si256(
        _mm256_shuffle_epi8(classOf, a), _mm256_slli_epi16(_mm256_shuffle_epi8(classOf, b), 4));
    const __m128i packed
        = _mm_or_si128(_mm256_castsi256_si128(v), _mm_slli_epi16(_mm256_extracti128_si256(v, 1), 2));
    const __m128i x = _mm_add_epi32(
        packed, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys)), columnKey));
    hash = _mm_add_epi64(hash, _mm_mul_epu32(x, _mm_srli_epi64(x, 32)));
}

} // namespace

TileCensus CensusTileAvx2(const CellBuffer& cells, int x0, int x1, int y0, int y1)
{
    const std::uint64_t* keys = CensusKeys() + 2 * (y0 / 64);
    const std::uint64_t* columnKeys = ColumnKeys();
    const int rows = y1 - y0;
    const int chunks = rows / 64;
    const int rest = rows % 64;
    __m128i hash = _mm_setzero_si128();
    __m256i newbornTotal = _mm256_setzero_si256();
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* column = cells.Column(x) + y0;
        const __m128i columnKey = _mm_set1_epi64x(static_cast<long long>(columnKeys[x]));
        __m256i newborn = _mm256_setzero_si256();
        for (int k = 0; k < chunks; ++k)
            Chunk(column + 64 * k, keys + 2 * k, columnKey, hash, newborn);
        if (rest) {
            alignas(32) std::uint8_t tail[64] = {};
            std::memcpy(tail, column + 64 * chunks, static_cast<std::size_t>(rest));
            Chunk(tail, keys + 2 * chunks, columnKey, hash, newborn);
        }
        // A tile column has at most two chunks: the byte counters hold at most 4.
        newbornTotal = _mm256_add_epi64(newbornTotal, _mm256_sad_epu8(newborn, _mm256_setzero_si256()));
    }
    const __m128i n
        = _mm_add_epi64(_mm256_castsi256_si128(newbornTotal), _mm256_extracti128_si256(newbornTotal, 1));
    const std::uint64_t h = static_cast<std::uint64_t>(_mm_cvtsi128_si64(hash))
        + static_cast<std::uint64_t>(_mm_extract_epi64(hash, 1));
    return { static_cast<std::int32_t>(_mm_cvtsi128_si64(n) + _mm_extract_epi64(n, 1)), h };
}
