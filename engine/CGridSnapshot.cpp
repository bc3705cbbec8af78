#include "CGridSnapshot.h"

#include "CCellGrid.h"
#include "CThreadPool.h"
#include "CopyColumns.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

constexpr int kChunk = 64;
// Chunk codes; the low bits of kBitMap and kList carry the state and the count.
constexpr std::uint8_t kRun = 0x00; // state, chunk count 1..255: chunks all of that state
constexpr std::uint8_t kBitMap = 0x10; // | state 1..15: a bit a cell, set where the cell has it
constexpr std::uint8_t kTwoBits = 0x20;
constexpr std::uint8_t kFourBits = 0x30;
constexpr std::uint8_t kRaw = 0x40;
constexpr std::uint8_t kList = 0x80; // | count 1..15: a byte a live cell, row | (state - 1) << 6
constexpr int kMaxList = 15;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

std::uint64_t Word(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Bit 0 of each byte of w set where the byte is not zero; w's bytes are below 8.
std::uint64_t NonZero(std::uint64_t w) { return (w | w >> 1 | w >> 2) & kOnes; }

// The bit 0s of the eight bytes of `ones` (each 0 or 1) as one byte, byte 0 in bit 0.
std::uint8_t GatherBits(std::uint64_t ones)
{
    return static_cast<std::uint8_t>((ones * 0x0102040810204080ull) >> 56);
}

// Eight cells of at most 2 bits into two bytes, cell 0 in the low bits of the first.
std::uint16_t PackTwoBits(std::uint64_t w)
{
    w = (w | w >> 6) & 0x000f000f000f000full;
    w = (w | w >> 12) & 0x000000ff000000ffull;
    return static_cast<std::uint16_t>(w | w >> 24);
}

// The eight bits of a byte spread to the bit 0s of eight bytes, bit 0 to byte 0.
struct SpreadTable {
    std::uint64_t bytes[256];
    constexpr SpreadTable()
        : bytes()
    {
        for (int b = 0; b < 256; ++b)
            for (int j = 0; j < 8; ++j)
                if (b >> j & 1)
                    bytes[b] |= std::uint64_t(1) << (8 * j);
    }
};
constexpr SpreadTable kSpread;

void UnpackBits(const std::uint8_t*& in, std::uint8_t* p, int n, int bits)
{
    const int perByte = 8 / bits;
    const std::uint8_t mask = static_cast<std::uint8_t>((1 << bits) - 1);
    for (int i = 0; i < n; i += perByte) {
        const std::uint8_t b = *in++;
        for (int j = 0; j < perByte && i + j < n; ++j)
            p[i + j] = (b >> (j * bits)) & mask;
    }
}

// A whole chunk of states below 8, eight cells a word, without a branch until the choice of
// code. Returns the end, or null when a state of 8 or more needs the general path.
std::uint8_t* EncodeStates(std::uint8_t* out, const std::uint8_t* p)
{
    std::uint64_t words[kChunk / 8], nonZero[kChunk / 8];
    std::uint64_t any = 0;
    for (int k = 0; k < kChunk / 8; ++k) {
        words[k] = Word(p + 8 * k);
        any |= words[k];
    }
    if (any & 0xf8f8f8f8f8f8f8f8ull)
        return nullptr;
    std::uint64_t live = 0, above4 = 0; // live: a bit a cell, cell i in bit i
    for (int k = 0; k < kChunk / 8; ++k) {
        nonZero[k] = NonZero(words[k]);
        live |= std::uint64_t(GatherBits(nonZero[k])) << (8 * k);
        above4 |= words[k] >> 2 & (words[k] | words[k] >> 1) & kOnes;
    }
    const std::uint8_t single = p[__builtin_ctzll(live)]; // the chunk is not all Empty
    std::uint64_t others = 0;
    for (int k = 0; k < kChunk / 8; ++k)
        others |= words[k] ^ single * nonZero[k];
    const std::uint8_t bits = static_cast<std::uint8_t>(
        any | any >> 8 | any >> 16 | any >> 24 | any >> 32 | any >> 40 | any >> 48 | any >> 56);
    const int count = __builtin_popcountll(live);
    const int listBytes = count <= kMaxList && !above4 ? count : 1 << 30;
    const int mapBytes = others == 0 ? kChunk / 8 : 1 << 30;
    const int packedBytes = bits <= 3 ? kChunk / 4 : kChunk / 2;
    if (listBytes <= mapBytes && listBytes <= packedBytes) {
        *out++ = static_cast<std::uint8_t>(kList | count);
        for (std::uint64_t m = live; m; m &= m - 1) {
            const int i = __builtin_ctzll(m);
            *out++ = static_cast<std::uint8_t>(i | (p[i] - 1) << 6);
        }
    } else if (mapBytes <= packedBytes) {
        *out++ = static_cast<std::uint8_t>(kBitMap | single);
        for (int k = 0; k < kChunk / 8; ++k)
            *out++ = static_cast<std::uint8_t>(live >> (8 * k));
    } else if (bits <= 3) {
        *out++ = kTwoBits;
        for (int k = 0; k < kChunk / 8; ++k) {
            const std::uint16_t two = PackTwoBits(words[k]);
            std::memcpy(out, &two, sizeof two);
            out += sizeof two;
        }
    } else {
        *out++ = kFourBits;
        for (int i = 0; i < kChunk; i += 2)
            *out++ = static_cast<std::uint8_t>(p[i] | p[i + 1] << 4);
    }
    return out;
}

// Any chunk of n cells (the last of a column may be short): a list, a bit map, 2 or 4 bits a
// cell or the bytes as they are, whichever is smallest.
std::uint8_t* EncodeAny(std::uint8_t* out, const std::uint8_t* p, int n)
{
    int live = 0;
    std::uint8_t maxState = 0, single = 0;
    bool oneState = true;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t c = p[i];
        maxState = std::max(maxState, c);
        if (c) {
            ++live;
            if (single && c != single)
                oneState = false;
            single = c;
        }
    }
    const int listBytes = (live <= kMaxList && maxState <= 4) ? live : 1 << 30;
    const int mapBytes = (oneState && maxState <= 15) ? (n + 7) / 8 : 1 << 30;
    const int packedBytes = maxState <= 3 ? (n + 3) / 4 : maxState <= 15 ? (n + 1) / 2 : n;
    if (listBytes <= mapBytes && listBytes <= packedBytes) {
        *out++ = static_cast<std::uint8_t>(kList | live);
        for (int i = 0; i < n; ++i)
            if (p[i])
                *out++ = static_cast<std::uint8_t>(i | (p[i] - 1) << 6);
    } else if (mapBytes <= packedBytes) {
        *out++ = static_cast<std::uint8_t>(kBitMap | single);
        for (int i = 0; i < n; i += 8) {
            std::uint8_t b = 0;
            for (int j = 0; j < 8 && i + j < n; ++j)
                b |= static_cast<std::uint8_t>((p[i + j] != 0) << j);
            *out++ = b;
        }
    } else if (maxState <= 15) {
        const int bits = maxState <= 3 ? 2 : 4;
        const int perByte = 8 / bits;
        *out++ = bits == 2 ? kTwoBits : kFourBits;
        for (int i = 0; i < n; i += perByte) {
            std::uint8_t b = 0;
            for (int j = 0; j < perByte && i + j < n; ++j)
                b |= static_cast<std::uint8_t>(p[i + j] << (j * bits));
            *out++ = b;
        }
    } else {
        *out++ = kRaw;
        std::memcpy(out, p, static_cast<std::size_t>(n));
        out += n;
    }
    return out;
}

// The most bytes the code of a column of h cells can take.
std::size_t MaxColumnBytes(int h)
{
    return static_cast<std::size_t>((h + kChunk - 1) / kChunk) * (kChunk + 3);
}

// Writes the code of one column of h cells into `out`, which has MaxColumnBytes; returns the end.
std::uint8_t* EncodeColumn(std::uint8_t* out, const std::uint8_t* col, int h)
{
    std::uint8_t* run = nullptr; // the count of the last run, while it can grow
    for (int y = 0; y < h; y += kChunk) {
        const int n = std::min(kChunk, h - y);
        const std::uint8_t* p = col + y;
        const std::uint8_t first = p[0];
        bool uniform;
        if (n == kChunk) {
            const std::uint64_t pattern = first * kOnes;
            std::uint64_t diff = 0;
            for (int k = 0; k < kChunk / 8; ++k)
                diff |= Word(p + 8 * k) ^ pattern;
            uniform = diff == 0;
        } else {
            uniform = std::all_of(p, p + n, [first](std::uint8_t c) { return c == first; });
        }
        if (uniform) {
            if (run && run[-1] == first && *run < 255) {
                ++*run;
            } else {
                *out++ = kRun;
                *out++ = first;
                run = out;
                *out++ = 1;
            }
            continue;
        }
        run = nullptr;
        std::uint8_t* end = n == kChunk ? EncodeStates(out, p) : nullptr;
        out = end ? end : EncodeAny(out, p, n);
    }
    return out;
}

// Decodes one column of h cells from `in`, which moves past it.
void DecodeColumn(const std::uint8_t*& in, std::uint8_t* col, int h)
{
    int y = 0;
    while (y < h) {
        const std::uint8_t code = *in++;
        if (code == kRun) {
            const std::uint8_t state = *in++;
            const int cells = std::min(h - y, kChunk * *in++);
            std::memset(col + y, state, static_cast<std::size_t>(cells));
            y += cells;
            continue;
        }
        const int n = std::min(kChunk, h - y);
        std::uint8_t* p = col + y;
        if (code & kList) {
            std::memset(p, 0, static_cast<std::size_t>(n));
            for (int k = code & 0x0f; k > 0; --k, ++in)
                p[*in & 63] = static_cast<std::uint8_t>((*in >> 6) + 1);
        } else if ((code & 0xf0) == kBitMap) {
            const std::uint8_t state = code & 0x0f;
            for (int i = 0; i < n; i += 8, ++in) {
                const std::uint64_t cells = kSpread.bytes[*in] * state;
                std::memcpy(p + i, &cells, static_cast<std::size_t>(std::min(8, n - i)));
            }
        } else if (code == kTwoBits) {
            UnpackBits(in, p, n, 2);
        } else if (code == kFourBits) {
            UnpackBits(in, p, n, 4);
        } else {
            std::memcpy(p, in, static_cast<std::size_t>(n));
            in += n;
        }
        y += n;
    }
}

} // namespace

CGridSnapshot::CGridSnapshot(const CCellGrid& grid)
    : m_bWhole(true)
    , m_w(grid.m_width)
    , m_h(grid.m_height)
    , m_topology(grid.m_topology)
    , m_generation(grid.m_generation)
    , m_density(grid.m_density)
{
    std::memcpy(m_born, grid.m_born, sizeof m_born);
    std::memcpy(m_survive, grid.m_survive, sizeof m_survive);
    Encode(grid);
}

CGridSnapshot::CGridSnapshot(
    const CCellGrid& grid, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    m_x = std::clamp(x, 0, grid.m_width);
    m_y = std::clamp(y, 0, grid.m_height);
    m_w = std::clamp(w, 0, grid.m_width - m_x);
    m_h = std::clamp(h, 0, grid.m_height - m_y);
    Encode(grid);
}

void CGridSnapshot::Encode(const CCellGrid& grid)
{
    const int bands = m_w == 0 ? 0 : GridThreads(m_w, m_h, m_w);
    m_bandStart.resize(static_cast<std::size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b)
        m_bandStart[b] = static_cast<std::int32_t>(std::int64_t(m_w) * b / std::max(bands, 1));
    m_bands.resize(static_cast<std::size_t>(bands));
    std::atomic<bool> failed { false };
    auto part = [&](int b) {
        try {
            std::vector<std::uint8_t>& out = m_bands[b];
            std::vector<std::uint8_t> column(MaxColumnBytes(m_h));
            const int columns = m_bandStart[b + 1] - m_bandStart[b];
            // Room for empty columns; a soup grows it a few times.
            out.reserve(static_cast<std::size_t>(columns) * 16);
            for (int x = m_bandStart[b]; x < m_bandStart[b + 1]; ++x) {
                std::uint8_t* end = EncodeColumn(column.data(), grid.Column(m_x + x) + m_y, m_h);
                out.insert(out.end(), column.data(), end);
            }
            out.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    if (bands > 0)
        CThreadPool::Shared().Run(bands, part);
    if (failed)
        throw std::bad_alloc();
}

void CGridSnapshot::Restore(CCellGrid& grid) const
{
    if (m_bWhole) {
        grid.Resize(m_w, m_h);
        grid.m_topology = m_topology;
        grid.m_generation = m_generation;
        grid.m_density = m_density;
        std::memcpy(grid.m_born, m_born, sizeof m_born);
        std::memcpy(grid.m_survive, m_survive, sizeof m_survive);
    }
    auto part = [&](int b) {
        const std::uint8_t* in = m_bands[b].data();
        for (int x = m_bandStart[b]; x < m_bandStart[b + 1]; ++x)
            DecodeColumn(in, grid.Column(m_x + x) + m_y, m_h);
    };
    if (!m_bands.empty())
        CThreadPool::Shared().Run(static_cast<int>(m_bands.size()), part);
}

bool CGridSnapshot::Matches(const CCellGrid& grid) const
{
    if (m_bWhole
        && (grid.m_width != m_w || grid.m_height != m_h || grid.m_topology != m_topology
            || grid.m_generation != m_generation || std::memcmp(grid.m_born, m_born, sizeof m_born) != 0
            || std::memcmp(grid.m_survive, m_survive, sizeof m_survive) != 0))
        return false;
    if (!m_bWhole && (grid.m_width < m_x + m_w || grid.m_height < m_y + m_h))
        return false;
    std::atomic<bool> differs { false };
    auto part = [&](int b) {
        // Without memory for the scratch column the copy counts as different: the step is kept.
        try {
            std::vector<std::uint8_t> column(static_cast<std::size_t>(m_h));
            const std::uint8_t* in = m_bands[b].data();
            for (int x = m_bandStart[b]; x < m_bandStart[b + 1] && !differs; ++x) {
                DecodeColumn(in, column.data(), m_h);
                if (std::memcmp(column.data(), grid.Column(m_x + x) + m_y, column.size()) != 0)
                    differs = true;
            }
        } catch (const std::bad_alloc&) {
            differs = true;
        }
    };
    if (!m_bands.empty())
        CThreadPool::Shared().Run(static_cast<int>(m_bands.size()), part);
    return !differs;
}

std::size_t CGridSnapshot::Bytes() const
{
    std::size_t bytes = sizeof *this + m_bandStart.capacity() * sizeof(std::int32_t)
        + m_bands.capacity() * sizeof(std::vector<std::uint8_t>);
    for (const std::vector<std::uint8_t>& band : m_bands)
        bytes += band.capacity();
    return bytes;
}
