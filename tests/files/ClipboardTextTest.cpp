// The clipboard's text: a rectangle of cells written as RLE and read back with its walls and
// margins, text pictures and other programs' forms read, and the texts refused with their fault.
#include "ClipboardText.h"
#include "PatternFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CellPattern Read(std::string_view text) { return ReadClipboardText(text, 32000, 32000); }

// One letter a cell, '|' after each row.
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
    grid.m_born[3] = 1;
    grid.m_survive[2] = grid.m_survive[3] = 1;
    grid.SetCell(3, 2, Newborn);
    grid.SetCell(5, 2, Survivor);
    grid.SetCell(6, 4, Newborn);
    // Two states: the plain form, the rectangle's size in the header (its empty margins too).
    const std::string plain = ClipboardText(grid, CellRect { 2, 1, 7, 4 });
    EXPECT_EQ(plain, "x = 6, y = 4, rule = B3/S23\n$bobo2$4bo!\n");
    EXPECT_EQ(Rows(Read(plain)), "......|.o.o..|......|....o.|");

    // A wall among them: the multi-state form, every state kept.
    grid.SetCell(4, 3, Wall);
    grid.SetCell(2, 4, WallLife);
    const std::string states = ClipboardText(grid, CellRect { 2, 1, 7, 4 });
    EXPECT_EQ(states, "x = 6, y = 4, rule = B3/S23-tessarel5\n$.A.B$2.C$D3.A!\n");
    EXPECT_EQ(Rows(Read(states)), "......|.o.s..|..w...|l...o.|");

    // Clipped to the grid; nothing inside is no pattern.
    EXPECT_EQ(ClipboardText(grid, CellRect { 18, 14, 30, 30 }), "x = 2, y = 2, rule = B3/S23\n!\n");
    EXPECT_EQ(ClipboardText(grid, CellRect { 20, 0, 30, 3 }), "x = 0, y = 0, rule = B3/S23\n!\n");
}

TEST(ClipboardText, FormsOfOtherPrograms)
{
    // RLE with comments, a position and a rule of its own: the cells only.
    EXPECT_EQ(Rows(Read("#N glider\n#CXRLE Pos=-1,-1\nx = 3, y = 3, rule = B36/S23\nbo$2bo$3o!\n")),
        ".o.|..o|ooo|");
    // Text pictures, with CRLF line ends, ragged rows, no last line feed.
    EXPECT_EQ(Rows(Read("O.O\r\n.O\r\nOO.\r\n")), "o.o|.o.|oo.|");
    EXPECT_EQ(Rows(Read(".O\nO")), ".o|o.|");
    EXPECT_EQ(Rows(Read("O\n\n..O\n")), "o..|...|..o|");
    EXPECT_EQ(Read(std::string(40, 'O') + "\n").width, 40);
    // Plaintext with its '!' lines, and Life 1.06, as the box of their cells.
    EXPECT_EQ(Rows(Read("!Name: blinker\n...\nOOO\n")), "ooo|");
    EXPECT_EQ(Rows(Read("#Life 1.06\n0 0\n1 1\n")), "o.|.o|");
}

TEST(ClipboardText, RefusedTexts)
{
    EXPECT_EQ(ErrorOf(""), "clipboard: no pattern (no cells)");
    EXPECT_EQ(ErrorOf("\n\n"), "clipboard: no pattern (no cells)");
    EXPECT_EQ(ErrorOf("x = 0, y = 0\n!"), "clipboard: no pattern (no cells)");
    EXPECT_EQ(ErrorOf("hello, world\n"),
        "clipboard: no pattern this program reads (RLE, a text picture of 'O' and '.', plaintext, Life "
        "1.05 or 1.06, Macrocell)");
    EXPECT_EQ(
        ErrorOf("OOOO\nO\nO\n", 3, 16), "clipboard: the pattern is 4 x 3 cells, larger than the 3 x 16 grid");
    EXPECT_EQ(
        ErrorOf("O\nO\nO\n", 16, 2), "clipboard: the pattern is 1 x 3 cells, larger than the 16 x 2 grid");
    EXPECT_EQ(ErrorOf("x = 20, y = 2\n20o!", 19, 64),
        "clipboard: the pattern is 20 x 2 cells, larger than the 19 x 64 grid");
    EXPECT_EQ(ErrorOf("#C wide\n\nx=65 ,  Y = 1\n65o!", 64, 64),
        "clipboard: the pattern is 65 x 1 cells, larger than the 64 x 64 grid");
    EXPECT_EQ(ErrorOf("x = 3, y = 40000, rule = B3/S23\n3o!", 64, 64),
        "clipboard: the pattern is 3 x 40000 cells, larger than the 64 x 64 grid");
    EXPECT_EQ(ErrorOf("OOO\nO\nO\n", 3, 3), "no error");
    EXPECT_NE(ErrorOf("x = 3, y = 1\n3o$Q!"), "no error");
}
