#include "CellPlacer.h"

#include "ByteMask.h"
#include "CThreadPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>

namespace {

// Runs of up to this many cells are written as one vector store by the fast parser.
constexpr std::uint64_t kShortRun = 16;
static_assert(kShortRun <= RowBand::kRowPadding);
// Beyond any grid (32000 x 32000 cells); a longer count is left to the general parser.
constexpr std::uint64_t kCountLimit = std::uint64_t(1) << 40;
// Longer lines (only in files made by hand) go to the general parser.
constexpr std::size_t kMaxLine = 1024;

// Sixteen cells of each state, for the fast parser's stores.
alignas(16) constexpr std::uint8_t kFill[kCellStateCount][16] = {
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
    { 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 },
    { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 },
    { 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4 },
};

void StoreRun(std::uint8_t* dst, std::uint64_t state) { std::memcpy(dst, kFill[state], 16); }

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

using bytemask::InRange;

// The count of the run whose letter is text[at] and whose digits end at next, read without a
// branch on how many digits there are up to two: 1 when there are none or they make 0; large
// counts saturate. text[at + 1] and text[at + 2] must be readable.
inline std::uint64_t RunCount(const char* text, std::size_t at, std::size_t next)
{
    const std::size_t digits = next - at - 1;
    const auto d1 = static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + 1]) - '0');
    const auto d2 = static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + 2]) - '0');
    const std::uint64_t byDigits[3] = { 0, d1, d1 * 10 + d2 };
    std::uint64_t n = byDigits[std::min<std::size_t>(digits, 2)];
    if (digits > 2) [[unlikely]] {
        for (std::size_t i = at + 3; i < next; ++i)
            n = std::min(n * 10 + static_cast<std::uint64_t>(text[i] - '0'), kCountLimit);
    }
    return n + (n == 0);
}

// Calls run(state, count) for each run of the lines of text[0, size), each ended by a line feed
// (a carriage return may come before it), in order, and returns whether all the lines are
// plain: a letter A..E first, then only letters A..E and digits, at most lineMax of them. The
// runs are right only for plain text (counts at least 1; large ones saturate). The characters are
// classified 64 at a time into bit masks, so that the runs are taken from letter to letter
// without a chain of dependent loads; up to 64 bytes after text + size are read.
template <typename Run> bool ForEachTextRun(const char* text, std::size_t size, std::size_t lineMax, Run run)
{
    std::uint64_t odd = 0;
    std::uint64_t afterLf = 1; // the text starts a line
    std::uint64_t afterCr = 0;
    std::size_t lineStart = 0;
    std::size_t previous = 0; // the last letter or line end
    for (std::size_t base = 0; base < size; base += 64) {
        std::uint64_t letters = 0;
        std::uint64_t digits = 0;
        std::uint64_t lfs = 0;
        std::uint64_t crs = 0;
        for (int i = 0; i < 4; ++i) {
            const bytemask::Bytes16 v = bytemask::Load16(text + base + 16 * i);
            // Bytes from 0x80 count as below 'A' and below '0'.
            letters |= std::uint64_t(InRange(v, 'A', 'E')) << (16 * i);
            digits |= std::uint64_t(InRange(v, '0', '9')) << (16 * i);
            lfs |= std::uint64_t(bytemask::Equal(v, '\n')) << (16 * i);
            crs |= std::uint64_t(bytemask::Equal(v, '\r')) << (16 * i);
        }
        const std::uint64_t valid
            = size - base < 64 ? (std::uint64_t(1) << (size - base)) - 1 : ~std::uint64_t(0);
        odd |= ~(letters | digits | lfs | crs) & valid;
        // A letter after each line feed, a line feed after each carriage return.
        odd |= ((lfs << 1) | afterLf) & ~letters & valid;
        odd |= ((crs << 1) | afterCr) & ~lfs & valid;
        afterLf = lfs >> 63;
        afterCr = crs >> 63;
        for (std::uint64_t f = lfs & valid; f != 0; f &= f - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(f));
            const std::size_t end = at > lineStart && text[at - 1] == '\r' ? at - 1 : at;
            odd |= end - lineStart > lineMax;
            lineStart = at + 1;
        }
        std::uint64_t bounds = ~digits & valid;
        if (base == 0)
            bounds &= bounds - 1; // the first letter is the pending one
        for (; bounds != 0; bounds &= bounds - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(bounds));
            const char letter = text[previous];
            if (letter >= 'A') [[likely]]
                run(static_cast<std::uint8_t>(letter - 'A'), RunCount(text, previous, at));
            previous = at;
        }
    }
    return odd == 0;
}

// A piece of a block of lines: whole lines, text[begin, end).
struct TextPiece {
    const char* begin;
    const char* end;
    bool plain;
    std::uint64_t cells; // the sum of its runs' counts, when plain
    std::uint8_t lastState;
    std::int64_t first; // where its first cell goes
};

constexpr int kMaxPieces = 64;
// Pieces per thread: a thread that starts late, or is held up by other work, leaves its pieces
// to the others.
constexpr int kPiecesPerThread = 4;

// Runs work(i) for each i of [first, last) on up to `threads` threads of the pool, each thread
// taking the next piece when done with one.
template <typename Work> void ForPieces(int first, int last, int threads, Work work)
{
    std::atomic<int> next { first };
    auto part = [&](int) {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < last;)
            work(i);
    };
    CThreadPool::Shared().Run(std::min(threads, last - first), part);
}

} // namespace

CellPlacer::CellPlacer(CCellGrid& grid, std::int32_t layoutWidth, std::size_t bandBytes)
    : m_grid(grid)
    , m_band(grid, bandBytes)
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

// The line is classified 16 characters at a time into bit masks of letters and of characters
// that are neither letters nor digits; the runs are then taken from letter to letter, the count
// from the one or two digits between them without a branch on how many there are, and each run
// is written as one vector store (what it writes past the run is written again by the runs after
// it, or put back from the grid when the placer goes). Long runs, longer counts and runs that
// reach the end of their row take the other ways; the general parser takes over from the last
// letter before the first other character.
const char* CellPlacer::PlaceFast(const char* line, std::size_t length)
{
    if (m_layoutWidth != m_grid.m_width || length == 0 || Full()
        || static_cast<unsigned char>(*line - 'A') >= 5 || length > kMaxLine)
        return line;

    // A copy with room to read a vector and two digits past its end.
    alignas(16) char text[kMaxLine + 48];
    std::memcpy(text, line, length);
    std::memset(text + length, 0, 48);
    std::uint64_t letters[(kMaxLine + 63) / 64 + 1] = {};
    std::size_t stop = length; // the first character that is neither a letter nor a digit
    for (std::size_t i = 0; i < length; i += 16) {
        const bytemask::Bytes16 v = bytemask::Load16(text + i);
        const std::uint32_t letter = InRange(v, 'A', 'E');
        const auto l = static_cast<std::uint64_t>(letter);
        auto odd = ~(letter | InRange(v, '0', '9')) & 0xFFFF;
        letters[i / 64] |= l << (i % 64);
        if (odd != 0) {
            stop = std::min(length, i + static_cast<std::size_t>(std::countr_zero(odd)));
            break;
        }
    }

    const std::int32_t width = m_layoutWidth;
    auto y = static_cast<std::int32_t>(m_k / width);
    std::uint8_t* row = RowFor(y);
    std::uint8_t* rowEnd = row + width;
    std::uint8_t* dst = row + (m_k - std::int64_t(y) * width);

    // Places the run whose letter is at `at` and whose digits end at `next`; false when the grid
    // is full.
    const auto place = [&](std::size_t at, std::size_t next) {
        const unsigned state = static_cast<unsigned>(text[at] - 'A');
        const std::uint64_t n = RunCount(text, at, next);
        if (n > kShortRun || dst + n > rowEnd) [[unlikely]] {
            m_k = std::int64_t(y) * width + (dst - row);
            Place(static_cast<std::uint8_t>(state), static_cast<std::int64_t>(n));
            if (Full())
                return false;
            y = static_cast<std::int32_t>(m_k / width);
            row = RowFor(y);
            rowEnd = row + width;
            dst = row + (m_k - std::int64_t(y) * width);
            return true;
        }
        StoreRun(dst, state);
        dst += n;
        return true;
    };

    std::size_t previous = 0; // the pending run's letter
    for (std::size_t word = 0; word * 64 < stop; ++word) {
        std::uint64_t bits = letters[word];
        if (word == 0)
            bits &= bits - 1; // the first letter is the pending one
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            if (at >= stop)
                break;
            if (!place(previous, at))
                return line + length;
            previous = at;
        }
    }
    if (stop == length) {
        // The line's end ends the last count.
        if (!place(previous, length))
            return line + length;
        m_state = static_cast<std::uint8_t>(text[previous] - 'A');
    }
    m_k = std::int64_t(y) * width + (dst - row);
    m_spillEnd = std::max(m_spillEnd, std::min<std::int64_t>(std::int64_t(y + 1) * width, m_k + kShortRun));
    return stop == length ? line + length : line + previous;
}

const char* CellPlacer::PlaceTextLines(const char* p, const char* end, std::size_t lineMax)
{
    char line[kMaxLine + 1];
    while (p < end && !Full()) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!lf)
            lf = end;
        std::size_t n = static_cast<std::size_t>(lf - p);
        if (n > 0 && p[n - 1] == '\r')
            --n;
        if (n > lineMax || n > kMaxLine)
            return p;
        std::memcpy(line, p, n);
        line[n] = '\0';
        PlaceLine(line, std::strlen(line));
        p = lf < end ? lf + 1 : end;
    }
    return p;
}

std::size_t CellPlacer::PlaceText(const char* text, std::size_t size, int threads, std::size_t lineMax)
{
    if (m_layoutWidth != m_grid.m_width)
        return static_cast<std::size_t>(PlaceTextLines(text, text + size, lineMax) - text);
    threads = std::clamp(threads, 1, kMaxPieces);
    const int parts = std::min(kMaxPieces, threads * kPiecesPerThread);
    std::array<TextPiece, kMaxPieces> pieces;
    int count = 0;
    for (const char* begin = text; begin < text + size && count < parts;) {
        const char* end = count == parts - 1
            ? text + size
            : std::max(begin + 1, text + size * std::size_t(count + 1) / std::size_t(parts));
        while (end < text + size && end[-1] != '\n')
            ++end;
        if (end > begin)
            pieces[count++] = { begin, end, false, 0, Empty, 0 };
        begin = end;
    }
    if (count == 0)
        return 0;

    auto countCells = [&](int i) {
        TextPiece& piece = pieces[i];
        std::uint64_t cells = 0;
        std::uint8_t last = Empty;
        piece.plain = ForEachTextRun(piece.begin, static_cast<std::size_t>(piece.end - piece.begin), lineMax,
            [&](std::uint8_t state, std::uint64_t n) {
                cells += n;
                last = state;
            });
        piece.cells = cells;
        piece.lastState = last;
    };
    ForPieces(0, count, threads, countCells);

    const std::int64_t width = m_layoutWidth;
    int from = 0; // the first piece of the batch placed next
    int to = 0;
    auto place = [&](int i) {
        const TextPiece& piece = pieces[i];
        const std::int64_t end = piece.first + static_cast<std::int64_t>(piece.cells);
        const std::int64_t endRow = end / width;
        auto y = piece.first / width;
        std::uint8_t* row = m_band.Row(static_cast<std::int32_t>(y));
        std::uint8_t* rowEnd = row + width;
        std::uint8_t* dst = row + (piece.first - y * width);
        // Vector stores may write up to here: the piece's own cells, and the row's padding when
        // the piece goes on to the row's end (no other piece writes there).
        std::uint8_t* safe = y == endRow ? row + (end - y * width) : rowEnd + kShortRun;
        ForEachTextRun(piece.begin, static_cast<std::size_t>(piece.end - piece.begin), lineMax,
            [&](std::uint8_t state, std::uint64_t n) {
                if (n <= kShortRun && dst + n <= rowEnd) [[likely]] {
                    if (dst + kShortRun <= safe)
                        StoreRun(dst, state);
                    else
                        std::memset(dst, state, static_cast<std::size_t>(n));
                    dst += n;
                    return;
                }
                while (n > 0) {
                    if (dst == rowEnd) {
                        ++y;
                        row = m_band.Row(static_cast<std::int32_t>(y));
                        rowEnd = row + width;
                        dst = row;
                        safe = y == endRow ? row + (end - y * width) : rowEnd + kShortRun;
                    }
                    const auto m = std::min<std::uint64_t>(n, static_cast<std::uint64_t>(rowEnd - dst));
                    std::memset(dst, state, static_cast<std::size_t>(m));
                    dst += m;
                    n -= m;
                }
            });
    };

    while (from < count && !Full()) {
        const auto y = static_cast<std::int32_t>(m_k / width);
        RowFor(y);
        const std::int64_t bandEnd
            = std::min<std::int64_t>(std::int64_t(m_band.First() + m_band.Count()) * width, m_limit);
        std::int64_t k = m_k;
        for (to = from;
             to < count && pieces[to].plain && pieces[to].cells <= static_cast<std::uint64_t>(bandEnd - k);
             ++to) {
            pieces[to].first = k;
            k += static_cast<std::int64_t>(pieces[to].cells);
        }
        if (to > from) {
            ForPieces(from, to, threads, place);
            m_k = k;
            m_state = pieces[to - 1].lastState;
            from = to;
            continue;
        }
        // Other lines, or reaches past the band or the grid's end: line by line.
        const char* stop = PlaceTextLines(pieces[from].begin, pieces[from].end, lineMax);
        if (stop < pieces[from].end)
            return static_cast<std::size_t>(stop - text);
        ++from;
    }
    return static_cast<std::size_t>((from < count ? pieces[from].begin : text + size) - text);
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
