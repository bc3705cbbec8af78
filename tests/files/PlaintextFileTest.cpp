/*
 * Checks the plaintext reader and writer on text held in memory. Reading cases go through kRead
 * and ReadPatternText, and the result is compared as a set of live positions. Faulty input goes
 * through ReadError, whose message must match in full. The writer is checked against exact text
 * and by feeding its output back through kRead, so the write tests depend on the reader too.
 */
#include "PlaintextFile.h"
#include "PatternText.h"

#include <random>

namespace {

// Passes no limit, so ReadPlaintext uses its own, which the last check of
// BoxLargerThanTheLimitIsRefused expects to be 32000 each way.
const PatternReader kRead = [](CArchive& ar, const std::string& name) { return ReadPlaintext(ar, name); };

struct ReadCase {
    std::string text;
    CellSet cells;
};

class PlaintextRead : public ::testing::TestWithParam<ReadCase> { };

TEST_P(PlaintextRead, PlacesTheCells)
{
    const ReadPattern p = ReadPatternText(kRead, GetParam().text);
    EXPECT_FALSE(p.bPositioned);
    EXPECT_EQ(p.strRule, "");
    EXPECT_EQ(FileCells(p), GetParam().cells);
    EXPECT_EQ(FileCells(ReadPatternText(kRead, GetParam().text, 2)), GetParam().cells);
}

// Coordinates are column and row of the picture, comment lines taking no row.
INSTANTIATE_TEST_SUITE_P(Syntax, PlaintextRead,
    ::testing::Values(
        ReadCase { "!Name: Glider\n.O.\n..O\nOOO\n", { { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } } },
        ReadCase { "*\n.*\n", { { 0, 0 }, { 1, 1 } } }, // '*' as live, short rows
        ReadCase { "..\n\n...O\r\n!between rows\n.O", { { 3, 2 }, { 1, 3 } } }, // empty row, CRLF, no last LF
        ReadCase { "....\n....\n", {} }, ReadCase { "", {} }, ReadCase { "!only\n!comments\n", {} },
        ReadCase { "\r\r\n..O\r\r\n", { { 2, 1 } } }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PlaintextRead, NameAuthorAndComments)
{
    // Only the first name and author are taken, with outer blanks trimmed. Later lines of either
    // kind stay as comments without their '!', a bare '!' gives an empty comment, and a line after
    // the cells still counts.
    const ReadPattern p = ReadPatternText(kRead,
        "!Name:  Two words \n!Author: Someone\n!A comment.\n!\n!Name: second name\n!Author:\nO\n! after\n");
    EXPECT_EQ(p.info,
        (PatternInfo {
            "Two words", "Someone", { "A comment.", "", "Name: second name", "Author:", " after" } }));
}

struct ErrorCase {
    std::string text;
    std::string error;
};

class PlaintextErrors : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(PlaintextErrors, NameLineAndColumn) { EXPECT_EQ(ReadError(kRead, GetParam().text), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(Faults, PlaintextErrors,
    ::testing::Values(
        ErrorCase { "!x\n.O.\n..o\n", "line 3: column 3: 'o' is not a cell ('.' dead, 'O' or '*' live)" },
        ErrorCase { "O O\n", "line 1: column 2: byte 0x20 is not a cell ('.' dead, 'O' or '*' live)" },
        ErrorCase { std::string("..\0", 3) + "\n",
            "line 1: column 3: byte 0x00 is not a cell ('.' dead, 'O' or '*' live)" },
        ErrorCase { "x = 3, y = 3\n", "line 1: column 1: 'x' is not a cell ('.' dead, 'O' or '*' live)" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(PlaintextRead, BoxLargerThanTheLimitIsRefused)
{
    auto read = [](int limit) {
        return [limit](CArchive& ar, const std::string& name) { return ReadPlaintext(ar, name, limit); };
    };
    // Three rows, the last with 20 dead cells and one live, make 21 x 3: a limit of 21 still
    // passes and 20 does not.
    const std::string text = "O\n\n" + std::string(20, '.') + "O\n";
    EXPECT_EQ(ReadPatternText(read(21), text).width, 21);
    EXPECT_EQ(ReadError(read(20), text), "line 3: pattern is 21 x 3 cells, larger than 20 x 20");
    // The real limit, with a row far to the right: nothing but the row's bits is kept.
    EXPECT_EQ(ReadError(kRead, "O\n" + std::string(32000, '.') + "O\n"),
        "line 2: pattern is 32001 x 2 cells, larger than 32000 x 32000");
}

TEST(PlaintextWrite, TheLiveBoxWithInfoReadsBackInPlace)
{
    std::mt19937 rng(5);
    for (const auto& [w, h] : { std::pair { 16, 16 }, std::pair { 70, 33 }, std::pair { 200, 17 } }) {
        CellSet cells;
        // Columns run from 3 to w - 4 and rows from 2 to h - 3, so every side keeps an empty
        // margin. Repeated draws merge in the set.
        for (int i = 0; i < w * h / 10; ++i)
            cells.insert({ 3 + rng() % (w - 6), 2 + rng() % (h - 4) });
        auto grid = GridOf(w, h, cells);
        // The last comment looks like a name line once written, and stays a comment because the
        // real name comes before it.
        const PatternInfo info { "a name", "an author", { "first", "", "Name: not the name" } };
        const std::string text = WrittenText(WritePlaintext, *grid, info);
        const ReadPattern back = ReadPatternText(kRead, text);
        EXPECT_EQ(back.info, info);
        // The writer drops the empty margins, so the smallest column and row must be added back
        // before comparing.
        std::int64_t minX = w, minY = h;
        for (const auto& [x, y] : cells)
            minX = std::min(minX, x), minY = std::min(minY, y);
        CellSet placed;
        for (const auto& [x, y] : FileCells(back))
            placed.insert({ x + minX, y + minY });
        EXPECT_EQ(placed, cells);
    }
}

TEST(PlaintextWrite, ExactText)
{
    // The live cells span columns 5 to 7 and rows 5 to 8, giving four rows of three; the wall in
    // row 7 turns into a dead cell.
    auto grid = GridOf(20, 20, { { 5, 5 }, { 7, 6 } }, Newborn);
    grid->SetCell(6, 7, Wall);
    grid->SetCell(6, 8, WallLife);
    EXPECT_EQ(WrittenText(WritePlaintext, *grid, PatternInfo { "N", "", { "two\nlines" } }),
        "!Name: N\n!two\n!lines\nO..\n..O\n...\n.O.\n");
    EXPECT_EQ(PlaintextLoss(*grid),
        "1 wall would be written as dead cells and 1 wall-life cell would be written as live ones");
    EXPECT_EQ(WrittenText(WritePlaintext, *GridOf(16, 16, {}), PatternInfo { "", "A", {} }), "!Author: A\n");
    EXPECT_EQ(PlaintextLoss(*GridOf(16, 16, { { 1, 1 } })), "");
}

} // namespace
