/*
 * Checks copying a grid to clipboard text and reading clipboard text into a grid. One test sends a
 * grid out and back; a parameterized one reads the same glider from several text forms. Cells are
 * compared through a helper that makes coordinates relative to the occupied box, so a form may
 * place the pattern anywhere. The last test checks the fault thrown for text that cannot be read.
 */
#include "ClipboardPattern.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using States = std::set<std::tuple<int, int, int>>;

// Every non-empty cell with its state, relative to the top-left of the occupied cells.
States Occupied(const CCellGrid& grid)
{
    States cells;
    // Both start one past the largest index, so the first occupied cell lowers them; a grid with
    // no occupied cell gives an empty set.
    int left = grid.m_width, top = grid.m_height;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (grid.GetCell(x, y) != Empty) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (grid.GetCell(x, y) != Empty)
                cells.insert({ x - left, y - top, grid.GetCell(x, y) });
    return cells;
}

struct PasteCase {
    const char* label;
    const char* text;
    PatternFormat format;
};

class ClipboardPasteTest : public testing::TestWithParam<PasteCase> { };

} // namespace

TEST(ClipboardPatternTest, CopiedTextIsRleAndPastesBackExactly)
{
    CCellGrid grid;
    grid.Resize(40, 30);
    grid.m_topology = Torus;
    grid.SetCell(20, 10, Newborn);
    grid.SetCell(21, 11, Survivor);
    // The four cells span x 19 to 21 and y 10 to 12, hence the 3 by 3 size in the header; the
    // walls call for the multi-state rule name.
    grid.SetCell(19, 12, Wall);
    grid.SetCell(20, 12, WallLife);
    const std::string text = ClipboardPatternText(grid);
    EXPECT_NE(text.find("x = 3, y = 3, rule = B3/S23-tessarel5:T40,30"), std::string::npos) << text;
    LoadedPattern back = ReadClipboardPattern(text);
    ASSERT_TRUE(back.pGrid);
    EXPECT_EQ(back.format, PatternFormat::Rle);
    EXPECT_EQ(Occupied(*back.pGrid), Occupied(grid));
    // Occupied drops the offset, so only this line shows that the cells return to their old place
    // in the grid.
    EXPECT_EQ(back.pGrid->GetCell(19, 12), Wall);
}

TEST_P(ClipboardPasteTest, ReadsTheGliderInEachForm)
{
    LoadedPattern pasted = ReadClipboardPattern(GetParam().text);
    ASSERT_TRUE(pasted.pGrid);
    EXPECT_EQ(pasted.format, GetParam().format);
    // Offsets from the box's corner: Life 1.06's "0 -1" becomes (1, 0), because its smallest x and
    // y are both -1.
    const States glider { { 1, 0, Newborn }, { 2, 1, Newborn }, { 0, 2, Newborn }, { 1, 2, Newborn },
        { 2, 2, Newborn } };
    EXPECT_EQ(Occupied(*pasted.pGrid), glider);
}

INSTANTIATE_TEST_SUITE_P(Forms, ClipboardPasteTest,
    testing::Values(PasteCase { "Rle", "x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", PatternFormat::Rle },
        PasteCase { "RleCrlfNoHeaderRule", "#N Glider\r\nx = 3, y = 3\r\nbo$2bo$3o!", PatternFormat::Rle },
        PasteCase { "Plaintext", "!Name: Glider\n.O.\n..O\nOOO\n", PatternFormat::Plaintext },
        // A bare picture, as other programs copy one, is plaintext and not a text picture.
        PasteCase { "BarePicture", ".O.\n..O\nOOO", PatternFormat::Plaintext },
        PasteCase { "Life106", "#Life 1.06\n0 -1\n1 0\n-1 1\n0 1\n1 1\n", PatternFormat::Life106 }),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.label); });

TEST(ClipboardPatternTest, FaultsNameTheClipboardAndTheLine)
{
    try {
        ReadClipboardPattern("some words a user copied\n");
        FAIL() << "text of no pattern format was read";
    } catch (const CPatternError& e) {
        EXPECT_EQ(e.m_strFile, "the clipboard");
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(std::string(e.what()).rfind("the clipboard: ", 0), 0u) << e.what();
    }
    try {
        ReadClipboardPattern("#C a comment\nx = 3, y = 1\nb?o!\n");
        FAIL() << "a bad cell character was read";
    } catch (const CPatternError& e) {
        EXPECT_EQ(e.m_nLine, 3);
        EXPECT_EQ(std::string(e.what()).rfind("the clipboard: line 3: ", 0), 0u) << e.what();
    }
}
