#include "RleFile.h"

#include "CGridMemoryError.h"
#include "GridCells.h"
#include "RowBand.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

constexpr std::int64_t kMaxSize = CCellGrid::kMaxSize;
// Counts and positions saturate here, far past any grid, so nothing overflows.
constexpr std::int64_t kFar = std::int64_t(1) << 40;
// '#' and header lines are kept up to this length; the rest of a longer line is dropped.
constexpr std::size_t kLineKeep = 4096;
constexpr std::size_t kCellLine = 70;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i]))
            return false;
    return true;
}

// A whole decimal integer, optional sign; saturates at kFar.
bool ToInt(std::string_view text, std::int64_t& value)
{
    text = Trim(text);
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
                "bad header line \"" + std::string(Trim(line)) + "\": expected x = W, y = H, rule = R");
        ++i;
        std::size_t end = i;
        if (key == "rule") {
            while (end < line.size() && !(line[end] == ',' && fieldStartsAt(end + 1)))
                ++end;
        } else {
            while (end < line.size() && line[end] != ',')
                ++end;
        }
        const std::string_view value = Trim(line.substr(i, end - i));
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
    std::string keyword(rest.substr(0, blank));
    for (char& c : keyword)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int topology = TopologyFromKeyword(keyword.c_str());
    const std::string_view size = Trim(rest.substr(blank + 1));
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

// The text after a '#X' tag, without the one blank that usually follows it.
std::string TagText(std::string_view line)
{
    std::string_view text = line.substr(2);
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

void ParseHashLine(std::string_view line, ReadPattern& pattern, std::optional<std::string>& hashRule,
    int& hashRuleLine, const std::string& name, int lineNo)
{
    const char tag = line.size() > 1 ? line[1] : '\0';
    if (line.substr(0, kRleTopologyTag.size()) == kRleTopologyTag) {
        ParseTopologyLine(Trim(line), pattern, name, lineNo);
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
        const std::string_view t = Trim(text);
        const auto blank = t.find_first_of(" \t");
        std::int64_t x = 0, y = 0;
        if (blank == std::string_view::npos || !ToInt(t.substr(0, blank), x)
            || !ToInt(t.substr(blank + 1), y))
            throw CPatternError(name, lineNo,
                "bad position line \"" + std::string(Trim(line)) + "\": expected #" + tag + " X Y");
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
public:
    CellSink(std::int64_t width, std::int64_t height)
    {
        m_pGrid = std::make_unique<CCellGrid>();
        Resize(std::clamp<std::int64_t>(width, CCellGrid::kMinSize, kMaxSize),
            std::clamp<std::int64_t>(height, CCellGrid::kMinSize, kMaxSize));
        m_pGrid->Clear();
    }

    // x + count <= 32000 and y < 32000: the caller checked.
    void Put(std::int64_t x, std::int64_t y, std::int64_t count, std::uint8_t state)
    {
        if (x + count > m_pGrid->m_width || y >= m_pGrid->m_height)
            Grow(x + count, y + 1);
        if (!m_band || !m_band->Holds(static_cast<std::int32_t>(y))) {
            if (m_band)
                m_band->Store();
            else
                m_band.emplace(*m_pGrid);
            m_band->LoadEmpty(static_cast<std::int32_t>(y));
        }
        std::uint8_t* row = m_band->Row(static_cast<std::int32_t>(y)) + x;
        if (count <= 8) {
            for (std::int64_t i = 0; i < count; ++i)
                row[i] = state;
        } else {
            std::memset(row, state, static_cast<std::size_t>(count));
        }
    }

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
        const auto grown = [](std::int64_t have, std::int64_t need) {
            return need <= have ? have : std::min(kMaxSize, std::max(need, have + have / 2));
        };
        Resize(grown(m_pGrid->m_width, needWidth), grown(m_pGrid->m_height, needHeight));
        if (first >= 0) {
            m_band.emplace(*m_pGrid);
            m_band->Load(first);
        }
    }

    std::unique_ptr<CCellGrid> m_pGrid;
    std::optional<RowBand> m_band;
};

bool IsMultiStateRule(std::string_view rule)
{
    const auto colon = rule.find(':');
    const std::string_view base = Trim(rule.substr(0, colon));
    return base.size() >= kRleStatesSuffix.size()
        && StartsWithNoCase(base.substr(base.size() - kRleStatesSuffix.size()), kRleStatesSuffix);
}

// The cells after the header, read in blocks.
void ReadCells(CArchive& ar, ReadPattern& pattern, const Header& header, bool multiState,
    const std::string& name, int line)
{
    if (header.width > kMaxSize || header.height > kMaxSize)
        throw CPatternError(name, line - 1,
            "the pattern is " + std::to_string(header.width) + " x " + std::to_string(header.height)
                + " cells, larger than the 32000 x 32000 a grid can hold");
    CellSink sink(header.width, header.height);
    std::int64_t x = 0, y = 0;
    std::int64_t right = 0, bottom = 0; // the live cells' extent
    std::int64_t count = -1; // none yet
    bool lineStart = true;
    bool skipLine = false; // a '#' line among the cells
    char buffer[1 << 16];
    const auto tooLarge = [&](std::int64_t column, std::int64_t row) {
        return CPatternError(name, line,
            "the pattern is larger than the 32000 x 32000 cells a grid can hold (a cell at column "
                + std::to_string(column + 1) + ", row " + std::to_string(row + 1) + ")");
    };
    for (;;) {
        const std::size_t got = ar.Read(buffer, sizeof buffer);
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (skipLine) {
                if (c == '\n') {
                    skipLine = false;
                    lineStart = true;
                    ++line;
                }
                continue;
            }
            if (c >= '0' && c <= '9') {
                count = std::min((count < 0 ? 0 : count) * 10 + (c - '0'), kFar);
                lineStart = false;
                continue;
            }
            std::uint8_t state = Empty;
            switch (c) {
            case '\n':
                ++line;
                lineStart = true;
                continue;
            case ' ':
            case '\t':
            case '\r':
                continue;
            case '#':
                if (lineStart && count < 0) {
                    skipLine = true;
                    continue;
                }
                throw CPatternError(name, line, "unexpected character '#' among the cells");
            case '!':
                goto done;
            case '$':
                y = std::min(y + (count < 0 ? 1 : count), kFar);
                x = 0;
                count = -1;
                lineStart = false;
                continue;
            case 'b':
            case '.':
                state = Empty;
                break;
            case 'o':
                state = Newborn;
                break;
            default:
                if (c >= 'A' && c <= 'X') {
                    state = static_cast<std::uint8_t>(c - 'A' + 1);
                    if (!multiState && state != Newborn)
                        throw CPatternError(name, line,
                            "cell state " + Shown(c)
                                + " in a two-state pattern (only b, o, '.' and 'A' are cells there)");
                    if (multiState && state >= kCellStateCount)
                        throw CPatternError(name, line,
                            "cell state " + Shown(c) + " is not one of the five states . A B C D of "
                                + std::string(kRleStatesSuffix));
                    break;
                }
                if (c >= 'p' && c <= 'y')
                    throw CPatternError(
                        name, line, "cell state " + Shown(c) + "... is beyond the states this program has");
                throw CPatternError(name, line, "unexpected character " + Shown(c) + " among the cells");
            }
            const std::int64_t n = count < 0 ? 1 : count;
            count = -1;
            lineStart = false;
            if (state != Empty && n > 0) {
                if (y >= kMaxSize || x + n > kMaxSize)
                    throw tooLarge(std::min(x + n, kFar) - 1, y);
                sink.Put(x, y, n, state);
                right = std::max(right, x + n);
                bottom = std::max(bottom, y + 1);
            }
            x = std::min(x + n, kFar);
        }
    }
done:
    if (right > 0) {
        pattern.width = std::max(right, header.width);
        pattern.height = std::max(bottom, header.height);
    }
    pattern.pGrid = sink.Finish(pattern.width, pattern.height);
}

// Appends runs to lines of at most 70 characters and hands the text on in large pieces.
class RunWriter {
public:
    explicit RunWriter(CArchive& ar)
        : m_ar(ar)
    {
        m_text.reserve(kFlush + 256);
    }
    void Run(std::int64_t count, char letter)
    {
        char token[24];
        int n = 0;
        if (count > 1)
            n = std::snprintf(token, sizeof token, "%lld", static_cast<long long>(count));
        token[n++] = letter;
        if (m_nLine + static_cast<std::size_t>(n) > kCellLine) {
            m_text += '\n';
            m_nLine = 0;
            if (m_text.size() >= kFlush) {
                m_ar.Write(m_text.data(), m_text.size());
                m_text.clear();
            }
        }
        m_text.append(token, static_cast<std::size_t>(n));
        m_nLine += static_cast<std::size_t>(n);
    }
    void Finish()
    {
        m_text += '\n';
        m_ar.Write(m_text.data(), m_text.size());
        m_text.clear();
    }

private:
    static constexpr std::size_t kFlush = std::size_t(1) << 16;
    CArchive& m_ar;
    std::string m_text;
    std::size_t m_nLine = 0;
};

std::string Suffix(const CCellGrid& grid)
{
    const std::string w = std::to_string(grid.m_width);
    const std::string h = std::to_string(grid.m_height);
    switch (grid.m_topology) {
    case Plain:
        return ":P" + w + "," + h;
    case Torus:
        return ":T" + w + "," + h;
    case KleinLR:
        return ":K" + w + "," + h + "*";
    case KleinUD:
        return ":K" + w + "*," + h;
    default:
        return "";
    }
}

} // namespace

ReadPattern ReadRle(CArchive& ar, const std::string& name)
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
        const std::string_view text = Trim(line);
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
    ReadCells(ar, pattern, header, IsMultiStateRule(pattern.strRule), name, headerLine + 1);
    return pattern;
}

void WriteRle(CArchive& ar, const CCellGrid& grid, const PatternInfo& info)
{
    const auto rect = OccupiedRect(grid);
    bool multiState = false;
    if (rect) {
        for (std::int32_t x = rect->left; x <= rect->right && !multiState; ++x) {
            const std::uint8_t* column = grid.Column(x);
            for (std::int32_t y = rect->top; y <= rect->bottom; ++y)
                if (column[y] == Wall || column[y] == WallLife) {
                    multiState = true;
                    break;
                }
        }
    }
    std::string head;
    const auto tagged = [&](const char* tag, const std::string& text) {
        // A line break inside a text would start a line of cells.
        std::string clean = text;
        std::replace(clean.begin(), clean.end(), '\n', ' ');
        std::replace(clean.begin(), clean.end(), '\r', ' ');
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
    const std::string suffix = Suffix(grid);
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

    RunWriter out(ar);
    if (rect) {
        const char* letters = multiState ? ".ABCD" : "boobo";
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
            for (std::int32_t x = rect->left; x < end;) {
                const char letter = letters[row[x] < kCellStateCount ? row[x] : 0];
                std::int32_t next = x + 1;
                while (next < end && letters[row[next] < kCellStateCount ? row[next] : 0] == letter)
                    ++next;
                out.Run(next - x, letter);
                x = next;
            }
        }
    }
    out.Run(1, '!');
    out.Finish();
}
