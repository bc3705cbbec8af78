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

bool AllZero(const std::uint8_t* p, int n)
{
    if (n == kChunk) {
        std::uint64_t words[kChunk / 8];
        std::memcpy(words, p, sizeof words);
        std::uint64_t any = 0;
        for (std::uint64_t w : words)
            any |= w;
        return any == 0;
    }
    return std::all_of(p, p + n, [](std::uint8_t c) { return c == 0; });
}

void PackBits(std::vector<std::uint8_t>& out, const std::uint8_t* p, int n, int bits)
{
    const int perByte = 8 / bits;
    for (int i = 0; i < n; i += perByte) {
        std::uint8_t b = 0;
        for (int j = 0; j < perByte && i + j < n; ++j)
            b |= static_cast<std::uint8_t>(p[i + j] << (j * bits));
        out.push_back(b);
    }
}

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

// Appends the code of one column of h cells.
void EncodeColumn(std::vector<std::uint8_t>& out, const std::uint8_t* col, int h)
{
    std::size_t runAt = SIZE_MAX; // where the count of the last run is, while it can grow
    for (int y = 0; y < h; y += kChunk) {
        const int n = std::min(kChunk, h - y);
        const std::uint8_t* p = col + y;
        std::uint8_t first = p[0];
        bool uniform = first == 0 ? AllZero(p, n)
                                  : std::all_of(p, p + n, [first](std::uint8_t c) { return c == first; });
        if (uniform) {
            if (runAt != SIZE_MAX && out[runAt - 1] == first && out[runAt] < 255) {
                ++out[runAt];
            } else {
                out.push_back(kRun);
                out.push_back(first);
                out.push_back(1);
                runAt = out.size() - 1;
            }
            continue;
        }
        runAt = SIZE_MAX;
        int live = 0;
        std::uint8_t maxState = 0;
        std::uint8_t single = 0;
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
            out.push_back(static_cast<std::uint8_t>(kList | live));
            for (int i = 0; i < n; ++i)
                if (p[i])
                    out.push_back(static_cast<std::uint8_t>(i | (p[i] - 1) << 6));
        } else if (mapBytes <= packedBytes) {
            out.push_back(static_cast<std::uint8_t>(kBitMap | single));
            for (int i = 0; i < n; i += 8) {
                std::uint8_t b = 0;
                for (int j = 0; j < 8 && i + j < n; ++j)
                    b |= static_cast<std::uint8_t>((p[i + j] != 0) << j);
                out.push_back(b);
            }
        } else if (maxState <= 3) {
            out.push_back(kTwoBits);
            PackBits(out, p, n, 2);
        } else if (maxState <= 15) {
            out.push_back(kFourBits);
            PackBits(out, p, n, 4);
        } else {
            out.push_back(kRaw);
            out.insert(out.end(), p, p + n);
        }
    }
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
            for (int i = 0; i < n; i += 8, ++in)
                for (int j = 0; j < 8 && i + j < n; ++j)
                    p[i + j] = (*in >> j & 1) ? state : 0;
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
            const int columns = m_bandStart[b + 1] - m_bandStart[b];
            // Room for empty columns; a soup grows it a few times.
            out.reserve(static_cast<std::size_t>(columns) * 16);
            for (int x = m_bandStart[b]; x < m_bandStart[b + 1]; ++x)
                EncodeColumn(out, grid.Column(m_x + x) + m_y, m_h);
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
        std::vector<std::uint8_t> column(static_cast<std::size_t>(m_h));
        const std::uint8_t* in = m_bands[b].data();
        for (int x = m_bandStart[b]; x < m_bandStart[b + 1] && !differs; ++x) {
            DecodeColumn(in, column.data(), m_h);
            if (std::memcmp(column.data(), grid.Column(m_x + x) + m_y, column.size()) != 0)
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
