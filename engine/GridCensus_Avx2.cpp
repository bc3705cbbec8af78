// The census of a column, 128 cells (two hash chunks) at a time (CensusColumns.h). Built with -mavx2; called
// only where the processor has AVX2. The counts gather in byte lanes, folded before they overflow.
#include "CensusColumns.h"

#include <immintrin.h>

#include <cstring>

namespace {

constexpr int kLanes = 32;
constexpr int kChunk = 4 * kLanes;
// Chunks between two folds of the byte counters, which must stay below 256: each chunk adds up
// to 4 to a lane of a count, up to 16 to one of the state sum.
constexpr int kFoldCounts = 63;
constexpr int kFoldSum = 15;

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

std::int64_t Total(__m256i v)
{
    const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return _mm_cvtsi128_si64(s) + _mm_extract_epi64(s, 1);
}

// The four 64-bit lanes summed modulo 2^64.
std::uint64_t Sum(__m256i v)
{
    const __m128i s = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(s))
        + static_cast<std::uint64_t>(_mm_extract_epi64(s, 1));
}

struct Counters {
    __m256i newborn, survivor, wallLife, wall, states; // bytes
    __m256i newbornTotal, survivorTotal, wallLifeTotal, wallTotal, statesTotal; // 64-bit lanes
    __m256i hash; // 64-bit lanes
};

// The classes of 32 cells shifted to bit `2 * shift`, looked up in one table each.
template <bool Full, int Shift> inline __m256i Classes(__m256i cells, Counters& c)
{
    constexpr char k1 = 1 << (2 * Shift);
    constexpr char k2 = static_cast<char>(2 << (2 * Shift));
    constexpr char k3 = static_cast<char>(3 << (2 * Shift));
    const __m256i classOf = _mm256_setr_epi8(0, k1, k1, k2, k3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, k1, k1,
        k2, k3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    if constexpr (Full) {
        c.newborn = _mm256_sub_epi8(c.newborn, _mm256_cmpeq_epi8(cells, _mm256_set1_epi8(1)));
        c.survivor = _mm256_sub_epi8(c.survivor, _mm256_cmpeq_epi8(cells, _mm256_set1_epi8(2)));
        c.wallLife = _mm256_sub_epi8(c.wallLife, _mm256_cmpeq_epi8(cells, _mm256_set1_epi8(4)));
        c.wall = _mm256_sub_epi8(c.wall, _mm256_cmpeq_epi8(cells, _mm256_set1_epi8(3)));
    } else {
        c.states = _mm256_add_epi8(c.states, cells);
    }
    return _mm256_shuffle_epi8(classOf, cells);
}

// 128 cells from p, the two chunks of 64 whose four words have the keys `keys` ^ the column's;
// `words` masks out the second chunk's two when it lies past the rows.
template <bool Full>
inline void Chunk(
    const std::uint8_t* p, const std::uint64_t* keys, __m256i columnKey, __m256i words, Counters& c)
{
    // Lane 0 of a holds cells i and 32 + i of the first chunk, lane 1 cells 16 + i and 48 + i;
    // b the same of the second chunk.
    const __m256i a = _mm256_or_si256(Classes<Full, 0>(Load(p), c), Classes<Full, 2>(Load(p + kLanes), c));
    const __m256i b = _mm256_or_si256(
        Classes<Full, 0>(Load(p + 2 * kLanes), c), Classes<Full, 2>(Load(p + 3 * kLanes), c));
    const __m256i low = _mm256_permute2x128_si256(a, b, 0x20);
    const __m256i high = _mm256_permute2x128_si256(a, b, 0x31);
    const __m256i packed = _mm256_or_si256(low, _mm256_slli_epi16(high, 2));
    const __m256i x = _mm256_add_epi32(packed, _mm256_xor_si256(Load(keys), columnKey));
    c.hash = _mm256_add_epi64(c.hash, _mm256_and_si256(words, _mm256_mul_epu32(x, _mm256_srli_epi64(x, 32))));
}

inline void Fold(Counters& c)
{
    const __m256i zero = _mm256_setzero_si256();
    c.newbornTotal = _mm256_add_epi64(c.newbornTotal, _mm256_sad_epu8(c.newborn, zero));
    c.survivorTotal = _mm256_add_epi64(c.survivorTotal, _mm256_sad_epu8(c.survivor, zero));
    c.wallLifeTotal = _mm256_add_epi64(c.wallLifeTotal, _mm256_sad_epu8(c.wallLife, zero));
    c.wallTotal = _mm256_add_epi64(c.wallTotal, _mm256_sad_epu8(c.wall, zero));
    c.statesTotal = _mm256_add_epi64(c.statesTotal, _mm256_sad_epu8(c.states, zero));
    c.newborn = c.survivor = c.wallLife = c.wall = c.states = zero;
}

template <bool Full>
void Column(const std::uint8_t* column, int height, const std::uint64_t* keys, std::uint64_t columnKey,
    ColumnCensus& out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i all = _mm256_set1_epi8(-1);
    const __m256i key = _mm256_set1_epi64x(static_cast<long long>(columnKey));
    Counters c { zero, zero, zero, zero, zero, zero, zero, zero, zero, zero, zero };
    const int chunks = height / kChunk;
    const int foldEvery = Full ? kFoldCounts : kFoldSum;
    for (int k = 0; k < chunks;) {
        const int end = k + foldEvery < chunks ? k + foldEvery : chunks;
        for (; k < end; ++k)
            Chunk<Full>(column + k * kChunk, keys + 4 * k, key, all, c);
        Fold(c);
    }
    if (const int rest = height % kChunk; rest != 0) {
        alignas(32) std::uint8_t tail[kChunk] = {};
        std::memcpy(tail, column + chunks * kChunk, static_cast<std::size_t>(rest));
        // The keys past the column's last chunk may lie past the table: only read what counts.
        alignas(32) std::uint64_t tailKeys[4] = { keys[4 * chunks], keys[4 * chunks + 1], 0, 0 };
        if (rest > 64) {
            tailKeys[2] = keys[4 * chunks + 2];
            tailKeys[3] = keys[4 * chunks + 3];
        }
        const __m256i words = rest > 64 ? all : _mm256_setr_epi64x(-1, -1, 0, 0);
        Chunk<Full>(tail, tailKeys, key, words, c);
        Fold(c);
    }
    if constexpr (Full) {
        out.newborn += Total(c.newbornTotal);
        out.survivor += Total(c.survivorTotal);
        out.wallLife += Total(c.wallLifeTotal);
        out.wall += Total(c.wallTotal);
    } else {
        out.stateSum += Total(c.statesTotal);
    }
    out.hash = Sum(c.hash);
}

} // namespace

void CensusColumnAvx2(
    const std::uint8_t* column, int rows, const std::uint64_t* keys, std::uint64_t columnKey, ColumnCensus& c)
{
    Column<true>(column, rows, keys, columnKey, c);
}

void StepCensusColumnAvx2(
    const std::uint8_t* column, int rows, const std::uint64_t* keys, std::uint64_t columnKey, ColumnCensus& c)
{
    Column<false>(column, rows, keys, columnKey, c);
}
