/*
 * Reads the two Life text formats, 1.05 (rows of '.' and '*' in blocks) and 1.06 (one "x y" pair a
 * line), into a positioned ReadPattern. Both readers check the header first, gather '#' comment
 * lines into the pattern's info and take coordinates through ReadCoordinate, so bad input ends in
 * a CPatternError with its line. The 1.05 reader hands rows to CLiveRows, which completes the
 * result. The 1.06 reader must see every pair before it knows the box, so it stores offsets and
 * makes the grid last.
 */
#include "LifeFile.h"

#include "CLiveRows.h"
#include "CPatternLines.h"
#include "PatternGrid.h"
#include "PatternText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using patterntext::IsBlank;
using patterntext::Trimmed;

// A whole number from s at pos (an optional sign, then digits), within the coordinate limit;
// blanks before it are skipped. Throws with `what` naming it.
std::int64_t ReadCoordinate(std::string_view s, std::size_t& pos, CPatternLines& lines, const char* what)
{
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+'))
        negative = s[pos++] == '-';
    // Taken after the sign, so a sign without digits counts as no number, and the out-of-range
    // message quotes the digits alone.
    const std::size_t start = pos;
    std::uint64_t value = 0;
    bool tooLarge = false;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + static_cast<unsigned>(s[pos++] - '0');
        tooLarge |= value > static_cast<std::uint64_t>(kPatternCoordinateLimit);
    }
    if (pos == start)
        throw CPatternError(lines.Name(), lines.Line(), std::string(what) + " is not a whole number");
    if (tooLarge)
        throw CPatternError(lines.Name(), lines.Line(),
            std::string(what) + " " + std::string(s.substr(start, pos - start))
                + " is out of range (beyond +-2^62)");
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

void ExpectHeader(CPatternLines& lines, std::string_view header)
{
    std::string_view line;
    if (!lines.Next(line) || line.substr(0, header.size()) != header)
        throw CPatternError(lines.Name(), 1,
            "not a " + std::string(header.substr(1)) + " file: the first line must be \""
                + std::string(header) + "\"");
}

// "#D text" and "#C text" lines into the comments: true when taken.
bool TakeComment(std::string_view line, PatternInfo& info)
{
    // False leaves the line to the caller: the 1.05 reader goes on to test for N, R and P, the
    // 1.06 reader drops it.
    if (line.size() < 2 || (line[1] != 'D' && line[1] != 'C'))
        return false;
    info.comments.emplace_back(patterntext::TagText(line));
    return true;
}

} // namespace

ReadPattern ReadLife105(CArchive& ar, const std::string& name, std::int32_t maxSide)
{
    ReadPattern result;
    result.bPositioned = true;
    CPatternLines lines(ar, name);
    ExpectHeader(lines, "#Life 1.05");
    CLiveRows rows(maxSide);
    // Where the next row starts. #P sets both; each row then moves y down by one and leaves x
    // alone, so after "#P -2 5" three rows start at (-2,5), (-2,6) and (-2,7). Rows before any #P
    // start at (0,0).
    std::int64_t x = 0, y = 0;
    std::string_view line;
    while (lines.Next(line)) {
        if (!line.empty() && line.front() == '#') {
            if (TakeComment(line, result.info))
                continue;
            // #N and #R write the same two fields, so the last such line in the file wins.
            if (line.size() >= 2 && line[1] == 'N') {
                result.strRule = "B3/S23";
                result.nRuleLine = lines.Line();
            } else if (line.size() >= 2 && line[1] == 'R') {
                result.strRule = Trimmed(line.substr(2));
                result.nRuleLine = lines.Line();
            } else if (line.size() >= 2 && line[1] == 'P') {
                std::size_t pos = 2;
                x = ReadCoordinate(line, pos, lines, "the x of #P");
                y = ReadCoordinate(line, pos, lines, "the y of #P");
                if (!Trimmed(line.substr(pos)).empty())
                    throw CPatternError(name, lines.Line(), "unexpected text after \"#P x y\"");
            }
            continue;
        }
        // An empty line gets here as well and takes up a row without live cells.
        rows.BeginRow(x, y, lines.Line());
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '*')
                rows.SetLive(i);
            else if (line[i] != '.')
                throw CPatternError(name, lines.Line(),
                    "column " + std::to_string(i + 1) + ": " + CharacterName(line[i])
                        + " is not a cell ('.' dead, '*' live)");
        }
        rows.EndRow();
        if (++y > kPatternCoordinateLimit)
            throw CPatternError(name, lines.Line(), "the rows reach beyond +-2^62");
    }
    rows.Finish(result, name);
    return result;
}

ReadPattern ReadLife106(CArchive& ar, const std::string& name, std::int32_t maxSide)
{
    ReadPattern result;
    result.bPositioned = true;
    CPatternLines lines(ar, name);
    ExpectHeader(lines, "#Life 1.06");

    // The pairs relative to the first one while the box may still fit; once it cannot, only the
    // box is kept, for the message.
    std::vector<std::pair<std::int32_t, std::int32_t>> cells;
    bool any = false, tooLarge = false;
    int tooLargeLine = 0;
    std::int64_t x0 = 0, y0 = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::string_view line;
    while (lines.Next(line)) {
        const auto text = Trimmed(line);
        if (text.empty())
            continue;
        if (text.front() == '#') {
            TakeComment(text, result.info);
            continue;
        }
        std::size_t pos = 0;
        const std::int64_t x = ReadCoordinate(text, pos, lines, "x");
        // Without this test "3-4" would pass as the pair 3 and -4, since the second number may
        // begin with its sign.
        if (pos < text.size() && !IsBlank(text[pos]))
            throw CPatternError(name, lines.Line(), "expected \"x y\", two whole numbers");
        const std::int64_t y = ReadCoordinate(text, pos, lines, "y");
        if (pos != text.size())
            throw CPatternError(name, lines.Line(), "unexpected text after \"x y\"");
        if (!any) {
            x0 = minX = maxX = x;
            y0 = minY = maxY = y;
            any = true;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        // The box only grows, so once too large it stays so, and the first line that broke the
        // limit is kept. A span is one less than the side: with maxSide 100, columns 0 and 99
        // still fit, 0 and 100 don't.
        if (!tooLarge
            && (Span(minX, maxX) >= static_cast<std::uint64_t>(maxSide)
                || Span(minY, maxY) >= static_cast<std::uint64_t>(maxSide))) {
            tooLarge = true;
            tooLargeLine = lines.Line();
            // Swapping with an empty vector gives the memory back; clear() would keep the
            // capacity.
            std::vector<std::pair<std::int32_t, std::int32_t>>().swap(cells);
        }
        // Must follow the box test: inside a box that fits, the distance to the first pair is
        // below maxSide and so fits 32 bits, however far out the pattern lies.
        if (!tooLarge)
            cells.emplace_back(static_cast<std::int32_t>(x - x0), static_cast<std::int32_t>(y - y0));
    }
    if (!any) {
        result.pGrid = NewPatternGrid(0, 0);
        return result;
    }
    const auto width = Span(minX, maxX) + 1;
    const auto height = Span(minY, maxY) + 1;
    CheckPatternBox(name, tooLargeLine, width, height, maxSide);
    result.pGrid = NewPatternGrid(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
    // Turns offsets from the first pair into offsets from the box's corner. For the pairs (5,7)
    // and (3,8), x0 is 5 and minX 3, so dx 0 and -2 become columns 2 and 0. A repeated pair just
    // sets its cell again.
    for (const auto& [dx, dy] : cells)
        result.pGrid->SetCell(
            static_cast<std::int32_t>(x0 + dx - minX), static_cast<std::int32_t>(y0 + dy - minY), Newborn);
    result.left = minX;
    result.top = minY;
    result.width = static_cast<std::int64_t>(width);
    result.height = static_cast<std::int64_t>(height);
    return result;
}
