#include "RleFile.h"

#include "ByteMask.h"
#include "CGridMemoryError.h"
#include "CThreadPool.h"
#include "GridCells.h"
#include "PatternText.h"
#include "RowBand.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kMaxSize = CCellGrid::kMaxSize;
// Counts and positions saturate here, far past any grid, so nothing overflows.
constexpr std::int64_t kFar = std::int64_t(1) << 40;
// '#' and header lines are kept up to this length; the rest of a longer line is dropped.
constexpr std::size_t kLineKeep = 4096;
constexpr std::size_t kCellLine = 70;

using patterntext::EndsWithNoCase;
using patterntext::IsSpace;
using patterntext::Lower;
using patterntext::StartsWithNoCase;
using patterntext::Trimmed;

// A whole decimal integer, optional sign; saturates at kFar.
bool ToInt(std::string_view text, std::int64_t& value)
{
    text = Trimmed(text, IsSpace);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = std::min(v * 10 + (c - '0'), kFar);
    }
    value = negative ? -v : v;
    return true;
}

std::string Shown(char c)
{
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
    return hex;
}

// The lines before the cells, read a byte at a time so that the cells can then be read in blocks
// from where the header ends.
class LineSource {
public:
    explicit LineSource(CArchive& ar)
        : m_ar(ar)
    {
    }
    bool Next(std::string& line)
    {
        line.clear();
        int c = m_ar.ReadByte();
        if (c < 0)
            return false;
        ++m_nLine;
        for (; c >= 0 && c != '\n'; c = m_ar.ReadByte())
            if (line.size() < kLineKeep)
                line += static_cast<char>(c);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }
    int Line() const { return m_nLine; }

private:
    CArchive& m_ar;
    int m_nLine = 0;
};

struct Header {
    std::int64_t width = -1;
    std::int64_t height = -1;
    std::optional<std::string> rule;
};

// "x = W, y = H, rule = R" in any order. A rule may hold commas (":T64,64"): it runs to a comma
// that a field name and '=' follow, or to the end of the line.
Header ParseHeader(std::string_view line, const std::string& name, int lineNo)
{
    Header header;
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    };
    const auto fieldStartsAt = [&](std::size_t k) {
        while (k < line.size() && std::isspace(static_cast<unsigned char>(line[k])))
            ++k;
        const std::size_t start = k;
        while (k < line.size() && std::isalpha(static_cast<unsigned char>(line[k])))
            ++k;
        if (k == start)
            return false;
        while (k < line.size() && std::isspace(static_cast<unsigned char>(line[k])))
            ++k;
        return k < line.size() && line[k] == '=';
    };
    for (;;) {
        while (i < line.size() && (line[i] == ',' || std::isspace(static_cast<unsigned char>(line[i]))))
            ++i;
        if (i >= line.size())
            break;
        const std::size_t keyStart = i;
        while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])))
            ++i;
        std::string key(line.substr(keyStart, i - keyStart));
        for (char& c : key)
            c = Lower(c);
        skipBlanks();
        if (key.empty() || i >= line.size() || line[i] != '=')
            throw CPatternError(name, lineNo,
                "bad header line \"" + std::string(Trimmed(line, IsSpace))
                    + "\": expected x = W, y = H, rule = R");
        ++i;
        std::size_t end = i;
        if (key == "rule") {
            while (end < line.size() && !(line[end] == ',' && fieldStartsAt(end + 1)))
                ++end;
        } else {
            while (end < line.size() && line[end] != ',')
                ++end;
        }
        const std::string_view value = Trimmed(line.substr(i, end - i), IsSpace);
        i = end;
        if (key == "x" || key == "y") {
            std::int64_t v = 0;
            if (!ToInt(value, v) || v < 0)
                throw CPatternError(name, lineNo,
                    "bad header value " + key + " = \"" + std::string(value)
                        + "\": expected a whole number of 0 or more");
            (key == "x" ? header.width : header.height) = v;
        } else if (key == "rule") {
            header.rule = std::string(value);
        } else {
            throw CPatternError(
                name, lineNo, "unknown header field \"" + key + "\" (x, y and rule are known)");
        }
    }
    if (header.width < 0 || header.height < 0)
        throw CPatternError(name, lineNo, "the header line needs both x = W and y = H");
    return header;
}

// "Pos=X,Y Gen=G" after "#CXRLE".
void ParseXrle(std::string_view text, ReadPattern& pattern, const std::string& name, int lineNo)
{
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string_view word = text.substr(i, end - i);
        i = end;
        if (word.empty())
            break;
        if (StartsWithNoCase(word, "Pos=")) {
            const auto value = word.substr(4);
            const auto comma = value.find(',');
            std::int64_t x = 0, y = 0;
            if (comma == std::string_view::npos || !ToInt(value.substr(0, comma), x)
                || !ToInt(value.substr(comma + 1), y))
                throw CPatternError(
                    name, lineNo, "bad #CXRLE position \"" + std::string(word) + "\": expected Pos=X,Y");
            pattern.left = x;
            pattern.top = y;
            pattern.bPositioned = true;
        } else if (StartsWithNoCase(word, "Gen=")) {
            std::int64_t g = 0;
            if (!ToInt(word.substr(4), g) || g < 0)
                throw CPatternError(name, lineNo,
                    "bad #CXRLE generation \"" + std::string(word) + "\": expected Gen=G, G 0 or more");
            pattern.generation = g;
        }
        // Other words (a later version's) are left to that version.
    }
}

// "#C Tessarel topology=KEYWORD size=W,H".
void ParseTopologyLine(std::string_view text, ReadPattern& pattern, const std::string& name, int lineNo)
{
    const auto fail = [&] {
        return CPatternError(name, lineNo,
            "bad topology line \"" + std::string(text) + "\": expected " + std::string(kRleTopologyTag)
                + "KEYWORD size=W,H");
    };
    const std::string_view rest = text.substr(kRleTopologyTag.size());
    const auto blank = rest.find(' ');
    if (blank == std::string_view::npos)
        throw fail();
    const int topology = TopologyFromAnyCase(rest.substr(0, blank));
    const std::string_view size = Trimmed(rest.substr(blank + 1), IsSpace);
    const auto comma = size.find(',');
    std::int64_t w = 0, h = 0;
    if (topology < 0 || !StartsWithNoCase(size, "size=") || comma == std::string_view::npos
        || !ToInt(size.substr(5, comma - 5), w) || !ToInt(size.substr(comma + 1), h))
        throw fail();
    if (w < CCellGrid::kMinSize || w > kMaxSize || h < CCellGrid::kMinSize || h > kMaxSize)
        throw CPatternError(name, lineNo,
            "grid size " + std::to_string(w) + " x " + std::to_string(h)
                + " of the topology line is outside 16..32000");
    pattern.nTopology = topology;
    pattern.nGridWidth = static_cast<std::int32_t>(w);
    pattern.nGridHeight = static_cast<std::int32_t>(h);
    pattern.nTopologyLine = lineNo;
}

// The text after a '#X' tag, without the one blank that usually follows it nor blanks at its end.
std::string TagText(std::string_view line)
{
    std::string_view text = patterntext::TagText(line);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

void ParseHashLine(std::string_view line, ReadPattern& pattern, std::optional<std::string>& hashRule,
    int& hashRuleLine, const std::string& name, int lineNo)
{
    const char tag = line.size() > 1 ? line[1] : '\0';
    if (line.substr(0, kRleTopologyTag.size()) == kRleTopologyTag) {
        ParseTopologyLine(Trimmed(line, IsSpace), pattern, name, lineNo);
    } else if (line.substr(0, 6) == "#CXRLE") {
        ParseXrle(line.substr(6), pattern, name, lineNo);
    } else if (tag == 'C' || tag == 'c') {
        pattern.info.comments.push_back(TagText(line));
    } else if (tag == 'N') {
        pattern.info.name = TagText(line);
    } else if (tag == 'O') {
        pattern.info.author = TagText(line);
    } else if (tag == 'P' || tag == 'R') {
        const std::string text = TagText(line);
        const std::string_view t = Trimmed(text, IsSpace);
        const auto blank = t.find_first_of(" \t");
        std::int64_t x = 0, y = 0;
        if (blank == std::string_view::npos || !ToInt(t.substr(0, blank), x)
            || !ToInt(t.substr(blank + 1), y))
            throw CPatternError(name, lineNo,
                "bad position line \"" + std::string(Trimmed(line, IsSpace)) + "\": expected #" + tag
                    + " X Y");
        pattern.left = x;
        pattern.top = y;
        pattern.bPositioned = true;
    } else if (tag == 'r') {
        hashRule = TagText(line);
        hashRuleLine = lineNo;
    }
    // Other '#' lines carry nothing this program keeps.
}

// Where the cells go: a grid of the header's size, grown when a live cell lies outside it, written
// row by row through a band because the grid is stored column by column.
class CellSink {
    // Large enough that storing a band of a wide grid goes on several threads.
    static constexpr std::size_t kBandBytes = std::size_t(1) << 24;

public:
    CellSink(std::int64_t width, std::int64_t height, std::int64_t maxSide)
        : m_nMaxSide(maxSide)
    {
        m_pGrid = std::make_unique<CCellGrid>();
        // A new grid's cells are Empty already; its pages are had only where cells are written.
        Resize(std::clamp<std::int64_t>(width, CCellGrid::kMinSize, kMaxSize),
            std::clamp<std::int64_t>(height, CCellGrid::kMinSize, kMaxSize));
    }

    // Row y, at least `width` cells wide, valid until the next call; width <= the largest side and
    // y < it: the caller checked.
    std::uint8_t* Row(std::int64_t width, std::int64_t y)
    {
        if (width > m_pGrid->m_width || y >= m_pGrid->m_height)
            Grow(width, y + 1);
        if (!m_band || !m_band->Holds(static_cast<std::int32_t>(y))) {
            if (m_band)
                m_band->Store();
            else
                m_band.emplace(*m_pGrid, kBandBytes);
            m_band->LoadEmpty(static_cast<std::int32_t>(y));
        }
        return m_band->Row(static_cast<std::int32_t>(y));
    }
    std::int64_t Width() const { return m_pGrid->m_width; }
    // Grows the grid to at least width x height.
    void Reserve(std::int64_t width, std::int64_t height)
    {
        if (width > m_pGrid->m_width || height > m_pGrid->m_height)
            Grow(width, height);
    }
    CCellGrid& Grid() { return *m_pGrid; }

    std::unique_ptr<CCellGrid> Finish(std::int64_t width, std::int64_t height)
    {
        if (m_band)
            m_band->Store();
        m_band.reset();
        const std::int64_t w = std::max<std::int64_t>(width, CCellGrid::kMinSize);
        const std::int64_t h = std::max<std::int64_t>(height, CCellGrid::kMinSize);
        if (w != m_pGrid->m_width || h != m_pGrid->m_height)
            Resize(w, h);
        return std::move(m_pGrid);
    }

private:
    void Resize(std::int64_t w, std::int64_t h)
    {
        try {
            m_pGrid->Resize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
        } catch (const std::bad_alloc&) {
            throw CGridMemoryError(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
        }
    }

    // Half as large again each time, so that a header far too small costs a few copies only.
    void Grow(std::int64_t needWidth, std::int64_t needHeight)
    {
        std::int32_t first = -1;
        if (m_band) {
            m_band->Store();
            first = m_band->First();
            m_band.reset();
        }
        const auto grown = [this](std::int64_t have, std::int64_t need) {
            return need <= have ? have : std::min(m_nMaxSide, std::max(need, have + have / 2));
        };
        Resize(grown(m_pGrid->m_width, needWidth), grown(m_pGrid->m_height, needHeight));
        if (first >= 0) {
            m_band.emplace(*m_pGrid, kBandBytes);
            m_band->Load(first);
        }
    }

    std::int64_t m_nMaxSide;
    std::unique_ptr<CCellGrid> m_pGrid;
    std::optional<RowBand> m_band;
};

bool IsMultiStateRule(std::string_view rule)
{
    const auto colon = rule.find(':');
    return EndsWithNoCase(Trimmed(rule.substr(0, colon), IsSpace), kRleStatesSuffix);
}

// The cells after the header, one byte after another, as they come in pieces of any size.
class CellParser {
public:
    CellParser(CellSink& sink, bool multiState, const std::string& name, int line, std::int64_t maxSide)
        : m_sink(sink)
        , m_bMultiState(multiState)
        , m_strName(name)
        , m_nLine(line)
        , m_nMaxSide(maxSide)
    {
    }

    // false once '!' ended the cells.
    bool Feed(const char* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (m_bSkipLine) {
                if (c == '\n') {
                    m_bSkipLine = false;
                    m_bLineStart = true;
                    ++m_nLine;
                }
                continue;
            }
            if (c >= '0' && c <= '9') {
                m_count = std::min((m_count < 0 ? 0 : m_count) * 10 + (c - '0'), kFar);
                m_bLineStart = false;
                continue;
            }
            std::uint8_t state = Empty;
            switch (c) {
            case '\n':
                ++m_nLine;
                m_bLineStart = true;
                continue;
            case ' ':
            case '\t':
            case '\r':
                continue;
            case '#':
                if (m_bLineStart && m_count < 0) {
                    m_bSkipLine = true;
                    continue;
                }
                throw CPatternError(m_strName, m_nLine, "unexpected character '#' among the cells");
            case '!':
                return false;
            case '$':
                m_y = std::min(m_y + (m_count < 0 ? 1 : m_count), kFar);
                m_x = 0;
                m_nRowWidth = 0;
                m_count = -1;
                m_bLineStart = false;
                continue;
            case 'b':
            case '.':
                state = Empty;
                break;
            case 'o':
                state = Newborn;
                break;
            default:
                state = Letter(c);
            }
            const std::int64_t n = m_count < 0 ? 1 : m_count;
            m_count = -1;
            m_bLineStart = false;
            if (state != Empty && n > 0) {
                if (m_y >= m_nMaxSide || m_x + n > m_nMaxSide)
                    throw TooLarge(std::min(m_x + n, kFar) - 1, m_y);
                if (m_x + n > m_nRowWidth) {
                    m_pRow = m_sink.Row(m_x + n, m_y);
                    m_nRowWidth = m_sink.Width();
                }
                if (n <= 8) {
                    for (std::int64_t k = 0; k < n; ++k)
                        m_pRow[m_x + k] = state;
                } else {
                    std::memset(m_pRow + m_x, state, static_cast<std::size_t>(n));
                }
                m_right = std::max(m_right, m_x + n);
                m_bottom = std::max(m_bottom, m_y + 1);
            }
            m_x = std::min(m_x + n, kFar);
        }
        return true;
    }

    // Places a stretch of text that ends right after a '$', starting where the parser stands at
    // the start of a row, on several threads: each piece (cut after a '$' too) first measures the
    // rows it advances and the cells it reaches, then places its cells straight into the grid's
    // columns. false, with nothing changed, when the text holds anything but cells, blanks and
    // row ends or reaches past the grid's largest size: then the caller feeds it instead.
    bool FeedParallel(const char* text, std::size_t size, int threads)
    {
        if (m_x != 0 || m_count >= 0 || m_bSkipLine)
            return false;
        std::vector<std::size_t> cuts { 0 };
        for (int i = 1; i < threads; ++i) {
            std::size_t at = std::max(cuts.back() + 1, size * static_cast<std::size_t>(i) / threads);
            while (at < size && text[at - 1] != '$')
                ++at;
            if (at < size)
                cuts.push_back(at);
        }
        cuts.push_back(size);
        const int parts = static_cast<int>(cuts.size()) - 1;
        std::vector<Piece> pieces(static_cast<std::size_t>(parts));
        auto measure = [&](int i) { pieces[i] = Measure(text + cuts[i], cuts[i + 1] - cuts[i]); };
        CThreadPool::Shared().Run(parts, measure);
        std::int64_t y = m_y, lines = m_nLine, right = m_right, bottom = m_bottom;
        std::vector<std::int64_t> firstRow(static_cast<std::size_t>(parts));
        for (int i = 0; i < parts; ++i) {
            const Piece& p = pieces[i];
            if (p.bad)
                return false;
            firstRow[i] = y;
            if (p.lastLiveRow >= 0) {
                if (y + p.lastLiveRow >= m_nMaxSide || p.right > m_nMaxSide)
                    return false;
                right = std::max(right, p.right);
                bottom = std::max(bottom, y + p.lastLiveRow + 1);
            }
            y = std::min(y + p.rows, kFar);
            lines += p.lines;
        }
        m_sink.Reserve(right, bottom);
        CCellGrid& grid = m_sink.Grid();
        auto place = [&](int i) { Place(text + cuts[i], cuts[i + 1] - cuts[i], firstRow[i], grid); };
        CThreadPool::Shared().Run(parts, place);
        m_y = y;
        m_nLine = static_cast<int>(std::min<std::int64_t>(lines, INT32_MAX));
        m_right = right;
        m_bottom = bottom;
        m_nRowWidth = 0;
        m_bLineStart = false;
        return true;
    }

    std::int64_t Right() const { return m_right; }
    std::int64_t Bottom() const { return m_bottom; }

private:
    struct Piece {
        std::int64_t rows = 0; // rows advanced by its '$'
        std::int64_t lines = 0;
        std::int64_t right = 0; // the live cells' extent
        std::int64_t lastLiveRow = -1; // from the piece's first row
        bool bad = false;
    };

    // The state of a cell letter other than b, o and '.'; throws for any other character.
    std::uint8_t Letter(char c) const
    {
        if (c >= 'A' && c <= 'X') {
            const auto state = static_cast<std::uint8_t>(c - 'A' + 1);
            if (!m_bMultiState && state != Newborn)
                throw CPatternError(m_strName, m_nLine,
                    "cell state " + Shown(c)
                        + " in a two-state pattern (only b, o, '.' and 'A' are cells there)");
            if (m_bMultiState && state >= kCellStateCount)
                throw CPatternError(m_strName, m_nLine,
                    "cell state " + Shown(c) + " is not one of the five states . A B C D of "
                        + std::string(kRleStatesSuffix));
            return state;
        }
        if (c >= 'p' && c <= 'y')
            throw CPatternError(
                m_strName, m_nLine, "cell state " + Shown(c) + "... is beyond the states this program has");
        throw CPatternError(m_strName, m_nLine, "unexpected character " + Shown(c) + " among the cells");
    }

    // The state of a cell character in the parallel pieces, Empty for a dead one, -1 for anything
    // those leave to Feed.
    int PieceState(char c) const
    {
        if (c == 'b' || c == '.')
            return Empty;
        if (c == 'o')
            return Newborn;
        if (c >= 'A' && c <= (m_bMultiState ? 'D' : 'A'))
            return c - 'A' + 1;
        return -1;
    }

    // The runs of a parallel piece in order: rows(n) for "n$", cells(state, n) for n cells of
    // PieceState's state (-1 for a character the pieces leave to Feed), feed() for a line feed;
    // blanks are passed over. Stops where cells returns false.
    template <class OnRows, class OnCells, class OnFeed>
    void ForEachRun(const char* text, std::size_t size, OnRows rows, OnCells cells, OnFeed feed) const
    {
        std::int64_t count = -1;
        for (std::size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                count = std::min((count < 0 ? 0 : count) * 10 + (c - '0'), kFar);
                continue;
            }
            const std::int64_t n = count < 0 ? 1 : count;
            if (c == '$') {
                rows(n);
                count = -1;
                continue;
            }
            if (c == '\n') {
                feed();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\r')
                continue;
            count = -1;
            if (!cells(PieceState(c), n))
                return;
        }
    }

    Piece Measure(const char* text, std::size_t size) const
    {
        Piece p;
        std::int64_t x = 0;
        ForEachRun(
            text, size,
            [&](std::int64_t n) {
                p.rows = std::min(p.rows + n, kFar);
                x = 0;
            },
            [&](int state, std::int64_t n) {
                if (state < 0) {
                    p.bad = true;
                    return false;
                }
                if (state != Empty && n > 0) {
                    p.right = std::max(p.right, std::min(x + n, kFar));
                    p.lastLiveRow = p.rows;
                }
                x = std::min(x + n, kFar);
                return true;
            },
            [&] { ++p.lines; });
        return p;
    }

    // The rows go into the columns kPlaceRows at a time, through a band of rows: written
    // straight, each cell of a row would be a cache line of a column of its own. The rows are
    // this piece's alone and Empty until now, so the band's Empty cells go in as they are.
    void Place(const char* text, std::size_t size, std::int64_t y, CCellGrid& grid) const
    {
        constexpr std::int64_t kPlaceRows = 64;
        const std::size_t width = static_cast<std::size_t>(grid.m_width);
        std::vector<std::uint8_t> band;
        std::int64_t first = y; // the band's first row
        std::int64_t rows = 0; // its rows with cells, from the first
        std::int64_t left = width; // and the columns they lie in
        std::int64_t right = 0;
        const auto flush = [&] {
            for (std::int64_t x = left; x < right; ++x) {
                std::uint8_t* column = grid.Column(static_cast<std::int32_t>(x)) + first;
                const std::uint8_t* cell = band.data() + x;
                for (std::int64_t r = 0; r < rows; ++r)
                    column[r] = cell[static_cast<std::size_t>(r) * width];
            }
            for (std::int64_t r = 0; r < rows && right > left; ++r)
                std::memset(
                    band.data() + static_cast<std::size_t>(r) * width + static_cast<std::size_t>(left), Empty,
                    static_cast<std::size_t>(right - left));
            rows = 0;
            left = static_cast<std::int64_t>(width);
            right = 0;
        };
        std::int64_t x = 0;
        ForEachRun(
            text, size,
            [&](std::int64_t n) {
                y = std::min(y + n, kFar);
                x = 0;
                if (y >= first + kPlaceRows) {
                    flush();
                    first = y;
                }
            },
            [&](int state, std::int64_t n) {
                if (state != Empty) {
                    if (band.empty())
                        band.assign(static_cast<std::size_t>(kPlaceRows) * width, Empty);
                    std::memset(band.data() + static_cast<std::size_t>(y - first) * width
                            + static_cast<std::size_t>(x),
                        state, static_cast<std::size_t>(n));
                    rows = std::max(rows, y - first + 1);
                    left = std::min(left, x);
                    right = std::max(right, x + n);
                }
                x += n;
                return true;
            },
            [] {});
        flush();
    }

    CPatternError TooLarge(std::int64_t column, std::int64_t row) const
    {
        return CPatternError(m_strName, m_nLine,
            "the pattern is larger than the " + std::to_string(m_nMaxSide) + " x "
                + std::to_string(m_nMaxSide) + " cells a grid can hold (a cell at column "
                + std::to_string(column + 1) + ", row " + std::to_string(row + 1) + ")");
    }

    CellSink& m_sink;
    bool m_bMultiState;
    const std::string& m_strName;
    int m_nLine;
    std::int64_t m_nMaxSide;
    std::int64_t m_x = 0;
    std::int64_t m_y = 0;
    std::int64_t m_count = -1; // none yet
    std::uint8_t* m_pRow = nullptr; // row m_y's cells, m_nRowWidth of them; none at 0
    std::int64_t m_nRowWidth = 0;
    std::int64_t m_right = 0; // the live cells' extent
    std::int64_t m_bottom = 0;
    bool m_bLineStart = true;
    bool m_bSkipLine = false; // a '#' line among the cells
};

// Patterns from this many cells (by the header) are read in blocks placed on several threads.
constexpr std::int64_t kParallelCells = std::int64_t(1) << 16;
// The blocks start at kFirstBlockBytes and double up to kBlockBytes: a piece of a large block has
// many rows, and the fewer of a column's cache lines (64 rows each) two pieces share, the fewer
// times each line comes from memory.
constexpr std::size_t kFirstBlockBytes = std::size_t(1) << 22;
constexpr std::size_t kBlockBytes = std::size_t(1) << 25;

// Reads up to size bytes, fewer only at the end of the stream.
std::size_t ReadFull(CArchive& ar, char* buffer, std::size_t size)
{
    std::size_t have = 0;
    for (std::size_t got; have < size && (got = ar.Read(buffer + have, size - have)) > 0;)
        have += got;
    return have;
}

void ReadCells(CArchive& ar, ReadPattern& pattern, const Header& header, bool multiState,
    const std::string& name, int line, std::int64_t maxSide)
{
    if (header.width > maxSide || header.height > maxSide)
        throw CPatternError(name, line - 1,
            "the pattern is " + std::to_string(header.width) + " x " + std::to_string(header.height)
                + " cells, larger than the " + std::to_string(maxSide) + " x " + std::to_string(maxSide)
                + " a grid can hold");
    CellSink sink(header.width, header.height, maxSide);
    CellParser parser(sink, multiState, name, line, maxSide);
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    bool more = true;
    if (threads > 1 && header.width * header.height >= kParallelCells) {
        // Blocks cut after their last '$', the rest carried to the next; the first block that the
        // pieces cannot take goes to the parser, and so does all that follows it.
        std::vector<char> block(kFirstBlockBytes);
        std::size_t carry = 0;
        for (;;) {
            const std::size_t have = carry + ReadFull(ar, block.data() + carry, block.size() - carry);
            const bool end = have < block.size();
            std::size_t cut = have;
            while (cut > 0 && block[cut - 1] != '$')
                --cut;
            if (cut == 0 || !parser.FeedParallel(block.data(), cut, threads)) {
                more = parser.Feed(block.data(), have) && !end;
                break;
            }
            carry = have - cut;
            std::memmove(block.data(), block.data() + cut, carry);
            if (end) {
                parser.Feed(block.data(), carry);
                more = false;
                break;
            }
            if (block.size() < kBlockBytes)
                block.resize(std::min(2 * block.size(), kBlockBytes));
        }
    }
    char buffer[1 << 16];
    while (more) {
        const std::size_t got = ar.Read(buffer, sizeof buffer);
        more = got > 0 && parser.Feed(buffer, got);
    }
    if (parser.Right() > 0) {
        pattern.width = std::max(parser.Right(), header.width);
        pattern.height = std::max(parser.Bottom(), header.height);
    }
    pattern.pGrid = sink.Finish(pattern.width, pattern.height);
}

// Appends runs to lines of at most 70 characters and hands the text on in large pieces.
class RunWriter {
public:
    explicit RunWriter(CArchive& ar)
        : m_ar(ar)
        , m_text(kFlush + 128)
    {
    }
    void Run(std::int64_t count, char letter)
    {
        char digits[24];
        int n = 0;
        if (count > 1)
            for (std::int64_t c = count; c > 0 && n < 20; c /= 10)
                digits[n++] = static_cast<char>('0' + c % 10);
        const std::size_t length = static_cast<std::size_t>(n) + 1;
        if (m_nLine + length > kCellLine) {
            m_text[m_nUsed++] = '\n';
            m_nLine = 0;
            if (m_nUsed >= kFlush) {
                m_ar.Write(m_text.data(), m_nUsed);
                m_nUsed = 0;
            }
        }
        while (n > 0)
            m_text[m_nUsed++] = digits[--n];
        m_text[m_nUsed++] = letter;
        m_nLine += length;
    }
    void Finish()
    {
        m_text[m_nUsed++] = '\n';
        m_ar.Write(m_text.data(), m_nUsed);
        m_nUsed = 0;
    }

private:
    // A line of at most 70 characters fits after the flush point.
    static constexpr std::size_t kFlush = std::size_t(1) << 16;
    CArchive& m_ar;
    std::vector<char> m_text;
    std::size_t m_nUsed = 0;
    std::size_t m_nLine = 0;
};

// The runs of row[left] .. row[end - 1]. Two states: a run is a stretch of empty or of live cells,
// whichever live state; five: of one state. The changes are found 32 cells at a time; loads reach
// up to 31 bytes past end, into the band's row padding, and those bits are masked off.
void WriteRow(RunWriter& out, const std::uint8_t* row, std::int32_t left, std::int32_t end, bool multiState)
{
    const auto at = [&](std::int32_t i) { return bytemask::Load16(row + i); };
    const auto letter = [&](std::int32_t i) {
        return multiState ? ".ABCD"[row[i] < kCellStateCount ? row[i] : 0] : row[i] != Empty ? 'o' : 'b';
    };
    const auto emptyBits
        = [&](std::int32_t i) { return bytemask::Equal(at(i), 0) | bytemask::Equal(at(i + 16), 0) << 16; };
    const auto sameBits = [&](std::int32_t i) {
        return bytemask::EqualBytes(at(i), at(i - 1)) | bytemask::EqualBytes(at(i + 16), at(i + 15)) << 16;
    };
    std::int32_t start = left;
    for (std::int32_t x = left + 1; x < end; x += 32) {
        std::uint32_t changes = multiState ? ~sameBits(x) : emptyBits(x) ^ emptyBits(x - 1);
        if (end - x < 32)
            changes &= (std::uint32_t(1) << (end - x)) - 1;
        for (; changes != 0; changes &= changes - 1) {
            const std::int32_t i = x + std::countr_zero(changes);
            out.Run(i - start, letter(start));
            start = i;
        }
    }
    out.Run(end - start, letter(start));
}

// Whether a Wall or WallLife cell lies in the rectangle: then only the multi-state form holds it.
bool HasWalls(const CCellGrid& grid, const CellRect& rect)
{
    for (std::int32_t x = rect.left; x <= rect.right; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (std::int32_t y = rect.top; y <= rect.bottom; ++y)
            if (column[y] == Wall || column[y] == WallLife)
                return true;
    }
    return false;
}

// The rectangle's rows of runs, each row without its trailing Empty cells, rows apart by '$',
// then '!'.
void WriteCells(CArchive& ar, const CCellGrid& grid, const std::optional<CellRect>& rect, bool multiState)
{
    RunWriter out(ar);
    if (rect) {
        RowBand band(grid);
        std::int64_t rowsPending = 0;
        for (std::int32_t y = rect->top; y <= rect->bottom; ++y) {
            if (!band.Holds(y))
                band.Load(y);
            const std::uint8_t* row = band.Row(y);
            std::int32_t end = rect->right + 1;
            while (end > rect->left && row[end - 1] == Empty)
                --end;
            if (y > rect->top)
                ++rowsPending;
            if (end == rect->left)
                continue;
            if (rowsPending > 0)
                out.Run(rowsPending, '$');
            rowsPending = 0;
            WriteRow(out, row, rect->left, end, multiState);
        }
    }
    out.Run(1, '!');
    out.Finish();
}

} // namespace

ReadPattern ReadRle(CArchive& ar, const std::string& name, std::int32_t maxSide)
{
    ReadPattern pattern;
    LineSource lines(ar);
    std::string line;
    std::optional<std::string> hashRule;
    int hashRuleLine = 0;
    for (;;) {
        if (!lines.Next(line))
            throw CPatternError(
                name, lines.Line(), "no header line \"x = W, y = H\" before the end of the file");
        const std::string_view text = Trimmed(line, IsSpace);
        if (text.empty())
            continue;
        if (line.front() == '#') {
            ParseHashLine(line, pattern, hashRule, hashRuleLine, name, lines.Line());
            continue;
        }
        if (Lower(text.front()) != 'x' && Lower(text.front()) != 'y' && !StartsWithNoCase(text, "rule"))
            throw CPatternError(name, lines.Line(),
                "expected the header line \"x = W, y = H, rule = R\", found \""
                    + std::string(text.substr(0, 40)) + "\"");
        break;
    }
    const int headerLine = lines.Line();
    const Header header = ParseHeader(line, name, headerLine);
    if (header.rule) {
        pattern.strRule = *header.rule;
        pattern.nRuleLine = headerLine;
    } else if (hashRule) {
        pattern.strRule = *hashRule;
        pattern.nRuleLine = hashRuleLine;
    }
    ReadCells(ar, pattern, header, IsMultiStateRule(pattern.strRule), name, headerLine + 1,
        std::clamp<std::int64_t>(maxSide, CCellGrid::kMinSize, kMaxSize));
    return pattern;
}

void WriteRle(CArchive& ar, const CCellGrid& grid, const PatternInfo& info)
{
    const auto rect = OccupiedRect(grid);
    const bool multiState = rect && HasWalls(grid, *rect);
    std::string head;
    const auto tagged = [&](const char* tag, const std::string& text) {
        // A line break inside a text would start a line of cells.
        std::string clean = text;
        std::replace(clean.begin(), clean.end(), '\n', ' ');
        // A comment that reads like our topology line stays a comment under the other tag.
        const std::string_view topologyWord = kRleTopologyTag.substr(3);
        if (std::string_view(tag) == "#C"
            && std::string_view(clean).substr(0, topologyWord.size()) == topologyWord)
            tag = "#c";
        head += tag;
        if (!clean.empty())
            head += ' ' + clean;
        head += '\n';
    };
    if (!info.name.empty())
        tagged("#N", info.name);
    if (!info.author.empty())
        tagged("#O", info.author);
    for (const std::string& comment : info.comments)
        tagged("#C", comment);
    const std::string suffix = RuleGridSuffix(grid.m_width, grid.m_height, grid.m_topology);
    if (suffix.empty()) {
        const int topology = std::clamp<int>(grid.m_topology, 0, kTopologyCount - 1);
        head += std::string(kRleTopologyTag) + kTopologyKeywords[topology]
            + " size=" + std::to_string(grid.m_width) + "," + std::to_string(grid.m_height) + "\n";
    }
    if (rect || grid.m_generation != 0) {
        head += "#CXRLE";
        if (rect)
            head += " Pos=" + std::to_string(rect->left - grid.m_width / 2) + ","
                + std::to_string(rect->top - grid.m_height / 2);
        if (grid.m_generation != 0)
            head += " Gen=" + std::to_string(grid.m_generation);
        head += '\n';
    }
    head += "x = " + std::to_string(rect ? rect->Width() : 0) + ", y = "
        + std::to_string(rect ? rect->Height() : 0) + ", rule = " + RuleString(grid.m_born, grid.m_survive)
        + (multiState ? std::string(kRleStatesSuffix) : "") + suffix + "\n";
    ar.WriteString(head);

    WriteCells(ar, grid, rect, multiState);
}

void WriteRleCells(CArchive& ar, const CCellGrid& grid, const CellRect& rect)
{
    const CellRect r { std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, grid.m_width - 1),
        std::min(rect.bottom, grid.m_height - 1) };
    const bool inside = r.right >= r.left && r.bottom >= r.top;
    const bool multiState = inside && HasWalls(grid, r);
    ar.WriteString("x = " + std::to_string(inside ? r.Width() : 0) + ", y = "
        + std::to_string(inside ? r.Height() : 0) + ", rule = " + RuleString(grid.m_born, grid.m_survive)
        + (multiState ? std::string(kRleStatesSuffix) : "") + "\n");
    WriteCells(ar, grid, inside ? std::optional<CellRect>(r) : std::nullopt, multiState);
}
