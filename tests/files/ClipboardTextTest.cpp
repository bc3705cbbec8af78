// The clipboard's text: a rectangle of cells written and read back, the line ends other programs
// use, and the texts refused with their line and fault.
#include "ClipboardText.h"
#include "PatternFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CellPattern Read(std::string_view text) { return ReadClipboardText(text, 32000, 32000); }

std::string Rows(const CellPattern& p)
{
    std::string out;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x)
            out += ".oswl"[p.At(x, y)];
        out += '|';
    }
    return out;
}

std::string ErrorOf(std::string_view text, int maxWidth = 32000, int maxHeight = 32000)
{
    try {
        ReadClipboardText(text, maxWidth, maxHeight);
    } catch (const CPatternError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(ClipboardText, RectangleOutAndBack)
{
    CCellGrid grid;
    grid.Resize(20, 16);
    grid.SetCell(3, 2, Newborn);
    grid.SetCell(5, 2, Survivor);
    grid.SetCell(4, 3, Wall);
    grid.SetCell(6, 4, WallLife);
    // Empty rows and columns at the rectangle's edges are kept.
    const std::string text = ClipboardText(grid, CellRect { 2, 1, 7, 4 });
    EXPECT_EQ(text, "......\n.O.O..\n......\n....O.\n");
    const CellPattern back = Read(text);
    EXPECT_EQ(Rows(back), "......|.o.o..|......|....o.|");
    // Clipped to the grid.
    EXPECT_EQ(ClipboardText(grid, CellRect { 18, 14, 30, 30 }), "..\n..\n");
    EXPECT_EQ(ClipboardText(grid, CellRect { 20, 0, 30, 3 }), "");
}

TEST(ClipboardText, LineEndsAndRaggedRows)
{
    EXPECT_EQ(Rows(Read("O.O\r\n.O\r\nOO.\r\n")), "o.o|.o.|oo.|");
    EXPECT_EQ(Rows(Read(".O\nO")), ".o|o.|");
    EXPECT_EQ(Rows(Read("O\n\n..O\n")), "o..|...|..o|");
    // Larger than the smallest grid either way.
    EXPECT_EQ(Read(std::string(40, 'O') + "\n").width, 40);
    EXPECT_EQ(Read(std::string(17, '\n').insert(0, "O")).height, 17);
}

TEST(ClipboardText, RefusedTexts)
{
    EXPECT_EQ(ErrorOf(""), "clipboard: no pattern (no cells)");
    EXPECT_EQ(ErrorOf("\n\n"), "clipboard: no pattern (no cells)");
    EXPECT_EQ(ErrorOf("O.\n.O\nx = 3, y = 2\n"),
        "clipboard: line 3: 'x' is not a cell of a text picture "
        "('O' live, '.' empty)");
    EXPECT_EQ(ErrorOf("OO\tO\n"),
        "clipboard: line 1: byte 9 is not a cell of a text picture "
        "('O' live, '.' empty)");
    EXPECT_EQ(
        ErrorOf("OOOO\nO\nO\n", 3, 16), "clipboard: the pattern is 4 x 3 cells, larger than the 3 x 16 grid");
    EXPECT_EQ(
        ErrorOf("O\nO\nO\n", 16, 2), "clipboard: the pattern is 1 x 3 cells, larger than the 16 x 2 grid");
    EXPECT_EQ(ErrorOf("OOO\nO\nO\n", 3, 3), "no error");
}
