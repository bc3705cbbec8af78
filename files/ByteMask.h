// Sixteen bytes of text or cells compared at once into a bit mask, bit i for byte i: what the
// fast readers and writers use to find line ends, letters, digits and changes of state. SSE2
// (every x86-64 has it) where the build targets it, else a portable loop that the compiler may
// vectorize on its own (ARM64 included).
#pragma once

#if defined(__SSE2__) && !defined(TESSAREL_PORTABLE_ONLY)
#include "ByteMask_Sse2.h"
#else

#include <cstdint>
#include <cstring>

namespace bytemask {

struct Bytes16 {
    std::uint8_t b[16];
};

inline Bytes16 Load16(const void* p)
{
    Bytes16 v;
    std::memcpy(v.b, p, 16);
    return v;
}

// Bytes equal to c.
inline std::uint32_t Equal(const Bytes16& v, char c)
{
    std::uint32_t m = 0;
    for (int i = 0; i < 16; ++i)
        m |= std::uint32_t(v.b[i] == static_cast<std::uint8_t>(c)) << i;
    return m;
}

// Bytes from low to high, compared as signed: bytes from 0x80 are below every ASCII character.
inline std::uint32_t InRange(const Bytes16& v, char low, char high)
{
    std::uint32_t m = 0;
    for (int i = 0; i < 16; ++i) {
        const auto s = static_cast<signed char>(v.b[i]);
        m |= std::uint32_t(s >= low && s <= high) << i;
    }
    return m;
}

// Bytes where a and b agree.
inline std::uint32_t EqualBytes(const Bytes16& a, const Bytes16& b)
{
    std::uint32_t m = 0;
    for (int i = 0; i < 16; ++i)
        m |= std::uint32_t(a.b[i] == b.b[i]) << i;
    return m;
}

} // namespace bytemask

#endif
