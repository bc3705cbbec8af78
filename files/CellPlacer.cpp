#include "CellPlacer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// Runs of up to this many cells are written as one vector store by the fast parser.
constexpr std::uint64_t kShortRun = 16;
static_assert(kShortRun <= RowBand::kRowPadding);
// Beyond any grid (32000 x 32000 cells); a longer count is left to the general parser.
constexpr std::uint64_t kCountLimit = std::uint64_t(1) << 40;

// Parses a count after a run letter as strtol does (white space, a sign, digits); returns the
// position after the digits, or start when there are none. Large values saturate.
const char* ParseCount(const char* start, std::int64_t& value)
{
    const char* s = start;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (*s < '0' || *s > '9')
        return start;
    std::int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        v = v < (std::int64_t(1) << 56) ? v * 10 + (*s - '0') : v;
    value = negative ? -v : v;
    return s;
}

} // namespace

CellPlacer::CellPlacer(CCellGrid& grid, std::int32_t layoutWidth)
    : m_grid(grid)
    , m_band(grid)
    , m_layoutWidth(layoutWidth)
    , m_limit(std::int64_t(layoutWidth) * grid.m_height)
{
}

CellPlacer::~CellPlacer()
{
    if (!m_bLoaded)
        return;
    // What the fast parser wrote past the last run, never in another row than the last cell's.
    if (m_spillEnd > m_k) {
        const auto y = static_cast<std::int32_t>(m_k / m_layoutWidth);
        std::uint8_t* row = m_band.Row(y);
        for (auto x = static_cast<std::int32_t>(m_k - std::int64_t(y) * m_layoutWidth),
                  xEnd = static_cast<std::int32_t>(m_spillEnd - std::int64_t(y) * m_layoutWidth);
             x < xEnd; ++x)
            row[x] = m_grid.Column(x)[y];
    }
    m_band.Store();
}

void CellPlacer::Place(std::uint8_t state, std::int64_t count)
{
    const std::int64_t end = m_k + std::min(count, m_limit - m_k);
    while (m_k < end) {
        const auto y = static_cast<std::int32_t>(m_k / m_layoutWidth);
        const std::int64_t x = m_k % m_layoutWidth;
        const std::int64_t rowEnd = std::min(end, std::int64_t(y + 1) * m_layoutWidth);
        const std::int64_t xEnd = std::min<std::int64_t>(x + (rowEnd - m_k), m_grid.m_width);
        if (x < xEnd)
            std::memset(RowFor(y) + x, state, static_cast<std::size_t>(xEnd - x));
        m_k = rowEnd;
    }
}

void CellPlacer::PlaceLine(const char* line, std::size_t length)
{
    PlaceLineGeneral(PlaceFast(line, length));
}

void CellPlacer::PlaceLineGeneral(const char* p)
{
    while (*p != '\0' && !Full()) {
        if (*p >= 'A' && *p <= 'E')
            m_state = static_cast<std::uint8_t>(*p - 'A');
        std::int64_t n = 0;
        p = ParseCount(p + 1, n);
        Place(m_state, n > 0 ? n : 1);
    }
}

// The pending run starts at its letter and at dst. Every character stores the pending state's
// vector at dst, and a letter then moves dst on by the pending run's length, so there is no
// branch on what kind of character came. What a store writes past the run is written again by
// the runs after it, and put back from the grid where the fast parser stops. Long runs, runs
// that reach the end of their row and anything but letters and digits take the other ways.
const char* CellPlacer::PlaceFast(const char* line, std::size_t length)
{
    const char* p = line;
    const char* const end = line + length;
    if (m_layoutWidth != m_grid.m_width || p == end || Full() || static_cast<unsigned char>(*p - 'A') >= 5)
        return p;

    const std::int32_t width = m_layoutWidth;
    auto y = static_cast<std::int32_t>(m_k / width);
    std::uint8_t* row = RowFor(y);
    std::uint8_t* rowEnd = row + width;
    std::uint8_t* dst = row + (m_k - std::int64_t(y) * width);
    std::uint8_t state = static_cast<std::uint8_t>(*p - 'A');
    std::uint64_t letterAt = 0; // where the pending run's letter is
    std::uint64_t count = 0;

    // Cells before dst are placed. The last store may have written over up to kShortRun cells
    // after it; those are put back from the grid (which the band has not been stored into yet)
    // when the placer goes, unless runs come to cover them first.
    const auto settle = [&] {
        m_k = std::int64_t(y) * width + (dst - row);
        m_spillEnd
            = std::max(m_spillEnd, std::min<std::int64_t>(std::int64_t(y + 1) * width, m_k + kShortRun));
    };
    // Places a run the vector store can't; false when the grid is full.
    const auto placeSlowly = [&](std::uint64_t n) {
        m_k = std::int64_t(y) * width + (dst - row);
        Place(state, static_cast<std::int64_t>(n));
        if (Full())
            return false;
        y = static_cast<std::int32_t>(m_k / width);
        row = RowFor(y);
        rowEnd = row + width;
        dst = row + (m_k - std::int64_t(y) * width);
        return true;
    };

    for (++p; p < end; ++p) {
        const unsigned c = static_cast<unsigned char>(*p);
        const unsigned digit = c - '0';
        const unsigned letterIndex = c - 'A';
        if ((digit >= 10 && letterIndex >= 5) || count > kCountLimit) [[unlikely]] {
            // The general parser takes the pending run again from its letter.
            settle();
            return line + letterAt;
        }
        // All ones after a digit, zero after a letter: masks, not branches, which the kind of
        // character would mispredict at every other run.
        const std::uint64_t digitMask = std::uint64_t(0) - static_cast<std::uint64_t>(digit < 10);
        const std::uint64_t n = ~digitMask & (count + static_cast<std::uint64_t>(count == 0));
        if (n > kShortRun || dst + n > rowEnd) [[unlikely]] {
            if (!placeSlowly(n))
                return end;
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_set1_epi8(static_cast<char>(state)));
            dst += n;
        }
        count = digitMask & (count * 10 + digit);
        const auto at = static_cast<std::uint64_t>(p - line);
        letterAt = (letterAt & digitMask) | (at & ~digitMask);
        state = static_cast<std::uint8_t>((state & digitMask) | (letterIndex & ~digitMask));
    }
    if (count > kCountLimit) {
        settle();
        return line + letterAt;
    }
    m_state = state;
    const std::uint64_t n = count != 0 ? count : 1;
    if (n > kShortRun || dst + n > rowEnd) {
        if (!placeSlowly(n))
            return end;
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_set1_epi8(static_cast<char>(state)));
        dst += n;
    }
    settle();
    return end;
}

std::uint8_t* CellPlacer::RowFor(std::int32_t y)
{
    if (!m_bLoaded || !m_band.Holds(y)) {
        if (m_bLoaded)
            m_band.Store();
        m_band.Load(y);
        m_bLoaded = true;
    }
    return m_band.Row(y);
}
