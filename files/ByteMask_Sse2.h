// The SSE2 version of ByteMask.h; included only from there.
#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace bytemask {

using Bytes16 = __m128i;

inline Bytes16 Load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

inline std::uint32_t Equal(Bytes16 v, char c)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// Signed compares: bytes from 0x80 count as below every ASCII character.
inline std::uint32_t InRange(Bytes16 v, char low, char high)
{
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
            _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))))));
}

inline std::uint32_t EqualBytes(Bytes16 a, Bytes16 b)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}

} // namespace bytemask
