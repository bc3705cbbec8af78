/*
 * Turns '!' lines and rows of '.', 'O' and '*' into a ReadPattern, and a grid back into such text.
 * The reader makes one pass: '!' lines go into the info, each other line into a CLiveRows between
 * BeginRow and EndRow, and Finish, called after the last line, gets the result to fill. The writer
 * puts the info first, then the live box.
 */
#include "PlaintextFile.h"

#include "CLiveRows.h"
#include "CPatternLines.h"
#include "PatternLoss.h"
#include "PatternText.h"
#include "TextPicture.h"

#include <string_view>

namespace {

// Blanks and carriage returns around a name go, so that the name the writer puts on a line of its
// own reads back the same.
bool IsBlankOrReturn(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "Name:" or "Author:" with a value, taken only while that field is still empty.
bool TakeField(std::string_view text, std::string_view key, std::string& field)
{
    // substr stops at the end of a text shorter than the key, which then just fails to match; case
    // counts.
    if (text.substr(0, key.size()) != key || !field.empty())
        return false;
    const auto value = patterntext::Trimmed(text.substr(key.size()), IsBlankOrReturn);
    if (value.empty())
        return false;
    field = value;
    return true;
}

} // namespace

ReadPattern ReadPlaintext(CArchive& ar, const std::string& name, std::int32_t maxSide)
{
    ReadPattern result;
    CPatternLines lines(ar, name);
    CLiveRows rows(maxSide);
    std::int64_t y = 0;
    std::string_view line;
    while (lines.Next(line)) {
        if (!line.empty() && line.front() == '!') {
            const auto text = line.substr(1);
            // A refused field falls through to the comments without its '!', which the writer puts
            // back: after "!Name: A", "!Name: B" is kept as "Name: B".
            if (!TakeField(text, "Name:", result.info.name)
                && !TakeField(text, "Author:", result.info.author))
                result.info.comments.emplace_back(text);
            continue;
        }
        rows.BeginRow(0, y, lines.Line());
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == 'O' || c == '*')
                rows.SetLive(i);
            else if (c != '.')
                throw CPatternError(name, lines.Line(),
                    "column " + std::to_string(i + 1) + ": " + CharacterName(c)
                        + " is not a cell ('.' dead, 'O' or '*' live)");
        }
        rows.EndRow();
        // Counts empty lines too: "O", "", "O" gives live cells in rows 0 and 2.
        ++y;
    }
    rows.Finish(result, name);
    return result;
}

void WritePlaintext(CArchive& ar, const CCellGrid& grid, const PatternInfo& info)
{
    using patterntext::WriteTagLines;
    if (!info.name.empty())
        WriteTagLines(ar, "!Name: ", info.name);
    if (!info.author.empty())
        WriteTagLines(ar, "!Author: ", info.author);
    for (const auto& comment : info.comments)
        WriteTagLines(ar, "!", comment);
    const auto rect = LiveRect(grid);
    if (!rect)
        return;
    // One buffer serves all rows: columns 5 to 7 need three cells plus the line feed, and each
    // pass overwrites every cell but never the line feed.
    std::string row(static_cast<std::size_t>(rect->Width()) + 1, '.');
    row.back() = '\n';
    for (int y = rect->top; y <= rect->bottom; ++y) {
        for (int x = rect->left; x <= rect->right; ++x)
            row[static_cast<std::size_t>(x - rect->left)] = IsLive(grid.GetCell(x, y)) ? 'O' : '.';
        ar.WriteString(row);
    }
}

std::string PlaintextLoss(const CCellGrid& grid) { return WallLoss(grid); }
