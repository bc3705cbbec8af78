/*
 * Checks the RLE reader and writer in memory, through the helpers Read and Write, which wrap a
 * memory stream in an archive. Small texts are compared as pictures, and faulty ones by the line
 * and message of the CPatternError they raise. Large random grids are written once and then read
 * in variants that must all agree, which ties the block reader to the cell-by-cell one. The last
 * test goes through ReadPatternBytes instead of Read, so that whole grids with topology, size and
 * generation can be compared.
 */
#include "RleFile.h"

#include "CMemoryStream.h"
#include "PatternIO.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace {

// Gives the bare result of ReadRle, where position, topology and rule are still separate fields
// beside the grid. The name "p.rle" is what the error tests expect to find in m_strFile.
ReadPattern Read(const std::string& text, int bufferSize = CArchive::kDefaultBufferSize)
{
    CMemoryStream in(text);
    CArchive ar(&in, CArchive::load, bufferSize);
    return ReadRle(ar, "p.rle");
}

// The archive buffers its output, so it is closed before the stream's bytes are taken; otherwise
// the end of the text could be lacking.
std::string Write(const CCellGrid& grid, const PatternInfo& info = {})
{
    CMemoryStream out;
    CArchive ar(&out, CArchive::store);
    WriteRle(ar, grid, info);
    ar.Close();
    return out.Data();
}

// The pattern's box as rows of '.', 'A'..'D' (Empty, Newborn, Survivor, Wall, WallLife).
std::string Picture(const ReadPattern& p)
{
    std::string text;
    // The loops follow the pattern's own width and height, not the grid's, which is at least 16
    // each way and would add empty columns and rows. A height of 0 gives an empty string.
    for (std::int64_t y = 0; y < p.height; ++y) {
        if (y > 0)
            text += '\n';
        for (std::int64_t x = 0; x < p.width; ++x)
            text += ".ABCD"[p.pGrid->GetCell(static_cast<int>(x), static_cast<int>(y))];
    }
    return text;
}

// A case that leaves out the rule still checks it: strRule must then be empty.
struct ReadCase {
    const char* label;
    std::string text;
    std::string picture;
    std::string rule = "";
};

class RleReadTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(RleReadTest, ReadsTheCells)
{
    const ReadCase& c = GetParam();
    // A tiny archive buffer too: the cells are read in blocks over any line boundary.
    for (int buffer : { CArchive::kDefaultBufferSize, 3 }) {
        SCOPED_TRACE(buffer);
        const ReadPattern p = Read(c.text, buffer);
        EXPECT_EQ(Picture(p), c.picture);
        EXPECT_EQ(p.strRule, c.rule);
        // The grid may be larger than the pattern's box, but must hold all of it and be no smaller
        // than 16 x 16.
        EXPECT_GE(p.pGrid->m_width, std::max<std::int64_t>(16, p.width));
        EXPECT_GE(p.pGrid->m_height, std::max<std::int64_t>(16, p.height));
    }
}

// Some cases show rules that are easy to break. In "o3$bo!" the count moves from row 0 to row 3,
// leaving two empty rows. A count split as "1", line break, "2o" is still 12 cells. A comma inside
// a rule suffix such as ":T64,64" does not end the rule. The box is the larger of header and
// cells: "3o$$o!" under a 1 x 1 header gives 3 x 3, while a 3 x 2 header with one cell stays 3 x
// 2.
INSTANTIATE_TEST_SUITE_P(Syntax, RleReadTest,
    ::testing::Values(ReadCase { "Glider", "x = 3, y = 3\nbo$2bo$3o!\n", ".A.\n..A\nAAA" },
        ReadCase { "FieldsInAnyOrderAndBlanks", "\n  y=2 ,rule = b36/s23,  x=2\nbo$o!", ".A\nA.", "b36/s23" },
        ReadCase { "RuleWithCommaInSuffix", "x = 1, y = 1, rule = B3/S23:T64,64\no!", "A", "B3/S23:T64,64" },
        ReadCase { "RuleBeforeTheSizes", "rule = B3/S23:P20,30, x = 1, y = 1\no!", "A", "B3/S23:P20,30" },
        ReadCase { "RunCounts", "x = 7, y = 1\n2o3b2o!", "AA...AA" },
        ReadCase { "DollarCounts", "x = 2, y = 4\no3$bo!", "A.\n..\n..\n.A" },
        ReadCase { "LineBreakInsideACount", "x = 12, y = 1\n1\n2o!", "AAAAAAAAAAAA" },
        ReadCase { "BlanksAndTabsAmongCells", "x = 3, y = 1\n o\tb  o !", "A.A" },
        ReadCase { "CrLf", "#C c\r\nx = 2, y = 2\r\no$\r\nbo!\r\n", "A.\n.A" },
        ReadCase { "BangEndsThePattern", "x = 1, y = 1\no!\n3o$garbage zz", "A" },
        ReadCase { "NoBang", "x = 2, y = 1\n2o", "AA" },
        ReadCase { "MultiStateLettersInTwoStates", "x = 3, y = 1\n.A.!", ".A." },
        ReadCase { "WiderAndTallerThanTheHeader", "x = 1, y = 1\n3o$$o!", "AAA\n...\nA.." },
        ReadCase { "HeaderLargerThanTheCells", "x = 3, y = 2\no!", "A..\n..." },
        ReadCase { "HashLineAmongTheCells", "x = 2, y = 2\no$\n#C late\nbo!", "A.\n.A" },
        ReadCase { "FiveStates", "x = 5, y = 2, rule = B3/S23-tessarel5\n.ABCD$2D!", ".ABCD\nDD...",
            "B3/S23-tessarel5" },
        ReadCase { "EmptyPattern", "x = 0, y = 0\n!", "" }),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RleRead, CommentLinesFillTheInfoAndThePosition)
{
    // Upper and lower case #C both give comments, an empty one included, while the #CXRLE line
    // gives position and generation and must not appear among the comments.
    const ReadPattern p
        = Read("#N Glider\n#O Someone <a@b>\n#C first\n#c second\n#C\n#CXRLE Pos=-5,7 Gen=12\n"
               "#D ignored\nx = 1, y = 1\no!");
    EXPECT_EQ(p.info.name, "Glider");
    EXPECT_EQ(p.info.author, "Someone <a@b>");
    EXPECT_EQ(p.info.comments, (std::vector<std::string> { "first", "second", "" }));
    EXPECT_TRUE(p.bPositioned);
    EXPECT_EQ(p.left, -5);
    EXPECT_EQ(p.top, 7);
    EXPECT_EQ(p.generation, 12);

    // Both tags carry a position. Case matters here: #R is a position, but #r below is a rule.
    for (const char* tag : { "#P", "#R" }) {
        const ReadPattern q = Read(std::string(tag) + " -3 4\nx = 1, y = 1\no!");
        EXPECT_TRUE(q.bPositioned) << tag;
        EXPECT_EQ(q.left, -3) << tag;
        EXPECT_EQ(q.top, 4) << tag;
    }
    // #r gives the rule only when the header has none.
    EXPECT_EQ(Read("#r B36/S23\nx = 1, y = 1\no!").strRule, "B36/S23");
    EXPECT_EQ(Read("#r B36/S23\nx = 1, y = 1, rule = B2/S\no!").strRule, "B2/S");
    // The topology line is written as a #C comment but is used up by the reader. If it stayed in
    // the comments, writing the pattern again could repeat it.
    const ReadPattern t = Read("#C Tessarel topology=MOBIUSUD size=30,20\nx = 1, y = 1\no!");
    EXPECT_EQ(t.nTopology, MobiusUD);
    EXPECT_EQ(t.nGridWidth, 30);
    EXPECT_EQ(t.nGridHeight, 20);
    EXPECT_TRUE(t.info.comments.empty());
}

// The line counts from 1 and includes comment and blank lines. The fault is searched for inside
// the message, so the rest of the wording is free to change.
struct ErrorCase {
    const char* label;
    std::string text;
    int line;
    std::string fault; // a part of the message
};

class RleErrorTest : public ::testing::TestWithParam<ErrorCase> { };

TEST_P(RleErrorTest, NamesTheLineAndTheFault)
{
    const ErrorCase& c = GetParam();
    try {
        Read(c.text);
        // Reached only when Read returns normally, since a CPatternError jumps to the handler
        // below.
        FAIL() << "read without error";
    } catch (const CPatternError& e) {
        EXPECT_EQ(e.m_strFile, "p.rle");
        EXPECT_EQ(e.m_nLine, c.line) << e.what();
        EXPECT_NE(e.m_strFault.find(c.fault), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RleErrorTest,
    ::testing::Values(ErrorCase { "NoHeader", "#C only a comment\n", 1, "no header line" },
        ErrorCase { "TextBeforeTheHeader", "#N x\nhello\nx = 1, y = 1\no!", 2, "expected the header line" },
        ErrorCase { "BadSize", "x = a, y = 3\n!", 1, "bad header value x = \"a\"" },
        ErrorCase { "NegativeSize", "x = 3, y = -3\n!", 1, "bad header value y" },
        ErrorCase { "UnknownField", "x = 3, y = 3, z = 4\n!", 1, "unknown header field \"z\"" },
        ErrorCase { "MissingHeight", "x = 3\n!", 1, "needs both" },
        ErrorCase { "HeaderTooLarge", "x = 40000, y = 10\n!", 1, "40000 x 10 cells, larger than" },
        ErrorCase { "CellsTooWide", "x = 1, y = 1\n\n32001o!", 3, "larger than the 32000 x 32000" },
        ErrorCase { "CellsTooTall", "x = 1, y = 1\n32000$o!", 2, "row 32001" },
        ErrorCase { "HugeCountDoesNotWrap", "x = 1, y = 1\n99999999999999999999999o!", 2, "larger than" },
        ErrorCase { "UnknownCharacter", "x = 3, y = 3\nbo$\n2bo$\n3oz!", 4, "unexpected character 'z'" },
        ErrorCase { "ControlCharacter", "x = 3, y = 3\no\x01!", 2, "0x01" },
        ErrorCase { "StateBInTwoStates", "x = 1, y = 1\nB!", 2, "two-state" },
        ErrorCase { "StateEInFiveStates", "x = 1, y = 1, rule = B3/S23-tessarel5\nE!", 2, "five states" },
        ErrorCase { "HighStates", "x = 1, y = 1\npA!", 2, "beyond the states" },
        ErrorCase { "BadPosition", "#P a b\nx = 1, y = 1\no!", 1, "bad position line" },
        ErrorCase { "BadXrlePosition", "#C\n#CXRLE Pos=1\nx = 1, y = 1\no!", 2, "Pos=X,Y" },
        ErrorCase { "BadTopologyLine", "#C Tessarel topology=ROUND size=30,20\nx = 1, y = 1\no!", 1,
            "bad topology line" },
        ErrorCase { "CrLfLinesCount", "x = 1, y = 1\r\no$\r\n\r\nq!", 4, "'q'" }),
    [](const auto& info) { return std::string(info.param.label); });

// A pattern whose header gives its size is read in blocks on several threads; a header too small
// makes the grid grow as cells come, read one cell after another. Both read the same, also where
// a '#' line or an error stops the blocks: with five states and two, with runs of empty rows
// longer than the bands the pieces place their rows through, and over more than one block.
TEST(RleRead, LargePatternsReadTheSameInBlocksAsCellByCell)
{
    std::mt19937 rng(23);
    struct Shape {
        int width, height;
        bool walls;
        int emptyBands; // rows y with (y / emptyBands) odd are left empty, when not 0
    };
    for (const Shape shape : { Shape { 700, 500, false, 0 }, Shape { 700, 500, true, 0 },
             Shape { 300, 3050, false, 100 }, Shape { 2600, 2600, false, 0 } }) {
        const bool walls = shape.walls;
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height)
            + (walls ? ", five states" : ", two states"));
        CCellGrid grid;
        grid.Resize(shape.width, shape.height);
        RandomizeCells(grid, rng, walls ? CellMix { 20, 10, 10, 5 } : CellMix { 30, 20, 0, 0 });
        // With bands of 100 rows, rows 100 to 199, 300 to 399 and so on are cleared. Of the 3050
        // rows, 3000 to 3049 stay filled, so the pattern still reaches the bottom.
        if (shape.emptyBands)
            for (int y = 0; y < shape.height; ++y)
                if (y / shape.emptyBands % 2)
                    for (int x = 0; x < shape.width; ++x)
                        grid.SetCell(x, y, Empty);
        const std::string text = Write(grid);
        // Write is called without info, so no name or comment can hold an earlier "x = ".
        const std::size_t header = text.find("x = ");
        const std::size_t comma = text.find(", rule");
        ASSERT_NE(comma, std::string::npos);
        // Only the sizes are replaced. The rule stays, because the five-state letters are accepted
        // only with its suffix.
        const std::string small = text.substr(0, header) + "x = 1, y = 1" + text.substr(comma);
        // The first '$' from the middle on, plus one, so the cut falls between two rows and never
        // inside a count. The line break put before the '#' makes it start a line.
        const std::size_t middle = text.find('$', text.size() / 2) + 1;
        const std::string hashLine = text.substr(0, middle) + "\n#C among the cells\n" + text.substr(middle);
        for (const std::string* variant : { &small, &hashLine }) {
            const ReadPattern blocks = Read(text);
            const ReadPattern cells = Read(*variant);
            // The written size is that of the box around the cells, so this also relies on the
            // random fill touching all four edges.
            EXPECT_EQ(blocks.width, shape.width);
            EXPECT_EQ(blocks.height, shape.height);
            EXPECT_EQ(cells.width, blocks.width);
            EXPECT_EQ(cells.height, blocks.height);
            EXPECT_EQ(CellDifference(*blocks.pGrid, *cells.pGrid), "");
        }
        const std::size_t late = text.size() - 40;
        const std::string bad = text.substr(0, late) + "z" + text.substr(late);
        // Both texts end alike, so the place for the 'z' moves back by the difference in length.
        // For 700 x 500 the short header saves 4 characters: the 'z' goes in at late - 4, before
        // the same cells.
        const std::string badSmall = small.substr(0, late - (text.size() - small.size())) + "z"
            + small.substr(late - (text.size() - small.size()));
        // Lines count from 1, so a 0 left here means that no error came.
        int lines[2] = { 0, 0 };
        for (int i = 0; i < 2; ++i) {
            try {
                Read(i == 0 ? bad : badSmall);
                ADD_FAILURE() << "read without error";
            } catch (const CPatternError& e) {
                lines[i] = e.m_nLine;
            }
        }
        EXPECT_EQ(lines[0], lines[1]);
        // The expected line is the number of line feeds before the 'z', plus one. This also
        // catches both readers being wrong by the same amount.
        EXPECT_EQ(
            lines[0], std::count(bad.begin(), bad.begin() + static_cast<std::ptrdiff_t>(late), '\n') + 1);
    }
}

std::unique_ptr<CCellGrid> Grid(int w, int h, Topology t)
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(w, h);
    grid->m_topology = t;
    return grid;
}

TEST(RleWrite, GliderOnATorusAsOtherProgramsWriteIt)
{
    // The position is relative to the middle of the grid, with halves rounded down. The glider's
    // box starts at column 3 and row 2, so 3 - 20 / 2 = -7 and 2 - 21 / 2 = -8.
    auto grid = Grid(20, 21, Torus);
    // Adds birth on 6 neighbours to the grid's starting rule B3/S23, which is why the header says
    // B36/S23.
    grid->m_born[6] = 1;
    for (auto [x, y] : { std::pair { 4, 2 }, { 5, 3 }, { 3, 4 }, { 4, 4 }, { 5, 4 } })
        grid->SetCell(x, y, Survivor);
    grid->SetGeneration(7);
    // The line break inside the second comment becomes a blank, keeping it on one #C line.
    const PatternInfo info { "Glider", "Me", { "one", "two\nlines" } };
    EXPECT_EQ(Write(*grid, info),
        "#N Glider\n#O Me\n#C one\n#C two lines\n#CXRLE Pos=-7,-8 Gen=7\n"
        "x = 3, y = 3, rule = B36/S23:T20,21\nbo$2bo$3o!\n");
}

TEST(RleWrite, SuffixOrTopologyLineForEachTopology)
{
    // Five topologies have no rule suffix here and are not all alike: Plain, Torus and the two
    // Klein ones use P, T and K, with a star on one of the sizes for Klein, and the others need a
    // comment line that also carries the size.
    const std::pair<Topology, std::string> cases[] = { { Plain, "rule = B3/S23:P30,20\n" },
        { Torus, "rule = B3/S23:T30,20\n" }, { KleinLR, "rule = B3/S23:K30,20*\n" },
        { KleinUD, "rule = B3/S23:K30*,20\n" }, { PillerLR, "#C Tessarel topology=PILLERLR size=30,20\n" },
        { PillerUD, "#C Tessarel topology=PILLERUD size=30,20\n" },
        { MobiusLR, "#C Tessarel topology=MOBIUSLR size=30,20\n" },
        { MobiusUD, "#C Tessarel topology=MOBIUSUD size=30,20\n" } };
    for (const auto& [topology, expected] : cases) {
        auto grid = Grid(30, 20, topology);
        const std::string text = Write(*grid);
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        // An empty grid: no position, an empty pattern.
        EXPECT_NE(text.find("x = 0, y = 0, rule"), std::string::npos) << text;
        EXPECT_EQ(text.find("Pos="), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - 2), "!\n");
    }
}

TEST(RleWrite, CellLinesStayWithinSeventyCharacters)
{
    auto grid = Grid(1000, 40, Plain);
    std::mt19937 rng(5);
    RandomizeCells(*grid, rng, CellMix { 30, 20, 0, 0 });
    const std::string text = Write(*grid);
    std::istringstream lines(text);
    std::string line;
    int cellLines = 0;
    while (std::getline(lines, line)) {
        // Skips comment and header lines, to which the limit of 70 does not apply.
        if (line[0] == '#' || line[0] == 'x')
            continue;
        ++cellLines;
        EXPECT_LE(line.size(), 70u);
    }
    // Guards against the loop passing because it found few or no cell lines.
    EXPECT_GT(cellLines, 100);
    EXPECT_EQ(text.find("tessarel5"), std::string::npos) << "no wall: two states";
}

// Written and read back (through FinishPattern): the same cells in the same place, rule,
// topology, size and generation, and the info; a grid without walls keeps only live or not.
TEST(RleRoundTrip, EveryTopologyWithAndWithoutWalls)
{
    std::mt19937 rng(17);
    for (int topology = 0; topology < kTopologyCount; ++topology) {
        for (bool walls : { false, true }) {
            SCOPED_TRACE(std::to_string(topology) + (walls ? " walls" : " two states"));
            RandomGridParams params;
            params.topology = topology;
            params.maxWidth = 120;
            params.maxHeight = 90;
            params.mix = walls ? CellMix { 10, 10, 5, 5 } : CellMix { 10, 10, 0, 0 };
            auto grid = MakeRandomGrid(rng, params);
            // Empty margins on some sides, so the position matters.
            for (int x = 0; x < grid->m_width; ++x)
                for (int y = 0; y < 3; ++y)
                    grid->SetCell(x, y, Empty);
            const PatternInfo info { "name", "author", { "c1", "", "c3" } };
            const std::string text = Write(*grid, info);
            // The five-state suffix must appear exactly when there are walls, so this relies on
            // the mix placing at least one wall cell in each grid.
            EXPECT_EQ(text.find("-tessarel5") != std::string::npos, walls);
            const LoadedPattern back = ReadPatternBytes(text, "back.rle");
            ASSERT_EQ(back.format, PatternFormat::Rle);
            EXPECT_EQ(back.info, info);
            auto expected = CopyGrid(*grid);
            // The grid read back is expected to have a density of 0.0, whatever the random grid
            // was given, so the copy is set to match.
            expected->m_density = 0.0;
            // Two-state text cannot tell a Newborn from a Survivor, so each live cell is expected
            // back as Newborn. With walls the states are kept and the copy stays as it is.
            if (!walls)
                for (int x = 0; x < grid->m_width; ++x)
                    for (int y = 0; y < grid->m_height; ++y)
                        if (IsLive(grid->GetCell(x, y)))
                            expected->SetCell(x, y, Newborn);
            EXPECT_EQ(GridDifference(*expected, *back.pGrid), "");
            // And once more: what was read writes the same text.
            EXPECT_EQ(Write(*back.pGrid, back.info), walls ? text : Write(*expected, info));
        }
    }
}

} // namespace
