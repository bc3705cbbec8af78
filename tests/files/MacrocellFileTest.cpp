/*
 * Checks the Macrocell reader on texts written by hand, then the writer by reading its output
 * back. A Macrocell text is a quadtree: leaf lines hold 8 x 8 cells, and each later node line
 * names four earlier nodes by number, the last node being the root. Positions follow from the
 * root's level alone, so most checks compare cells in file coordinates, centred near (0, 0). For
 * the writer, those coordinates are moved back by half the grid's size before they are compared
 * with the grid's cells. Shared nodes let a short text describe a huge pattern, which the limit
 * and size tests rely on.
 */
#include "MacrocellFile.h"
#include "PatternText.h"

#include <random>
#include <sstream>

namespace {

// Uses the reader's default size limit; the limit test below passes its own.
const PatternReader kRead = [](CArchive& ar, const std::string& name) { return ReadMacrocell(ar, name); };

// Columns grow to the right and rows downwards, so this glider has its single top cell at (1, 0).
const CellSet kGlider { { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };

CellSet Shifted(const CellSet& cells, std::int64_t dx, std::int64_t dy)
{
    CellSet out;
    for (const auto& [x, y] : cells)
        out.insert({ x + dx, y + dy });
    return out;
}

struct ReadCase {
    const char* what;
    std::string text;
    CellSet cells;
};

class MacrocellRead : public ::testing::TestWithParam<ReadCase> { };

TEST_P(MacrocellRead, PlacesTheCells)
{
    const ReadCase& c = GetParam();
    const ReadPattern p = ReadPatternText(kRead, c.text);
    EXPECT_TRUE(p.bPositioned);
    EXPECT_EQ(FileCells(p), c.cells);
    // Through a tiny archive buffer the lines fall across every boundary.
    EXPECT_EQ(FileCells(ReadPatternText(kRead, c.text, 3)), c.cells);
}

// The root of level L spans x -2^(L-1) .. 2^(L-1) - 1 and y -2^(L-1) + 1 .. 2^(L-1).
INSTANTIATE_TEST_SUITE_P(Syntax, MacrocellRead,
    ::testing::Values(
        // A glider as other programs write one read from RLE at (0, 0): the cell of the top-right
        // leaf's last row lies at y = 0.
        ReadCase { "glider", "[M2] (other 3.3)\n#R B3/S23\n$$$$$$$.*$\n..*$***$\n4 0 1 0 2\n", kGlider },
        ReadCase { "glider at 10,-20 in a root of level 6",
            "[M2]\n#R B3/S23\n$$$...*$....*$..***$\n4 0 0 0 1\n5 2 0 0 0\n6 0 3 0 0\n",
            Shifted(kGlider, 10, -20) },
        ReadCase { "a lone leaf is a root of level 3", "[M2]\n*$\n", { { -4, -3 } } },
        ReadCase { "one leaf used four times, the last row without '$'", "[M2]\n*\n4 1 1 1 1\n",
            { { -8, -7 }, { 0, -7 }, { -8, 1 }, { 0, 1 } } },
        ReadCase { "full rows and rows", "[M2]\n********$$$$$$$*.......$\n4 0 0 0 1\n",
            { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 7, 1 }, { 0, 8 } } },
        ReadCase { "CRLF, blank lines, trailing blanks, other # lines",
            "[M2] (x)\r\n#FRAMES 1\r\n\r\n.*$  \r\n   \r\n4 0 0 1 0 \r\n", { { -7, 1 } } },
        ReadCase { "no node: nothing lives", "[M2]\n#R B3/S23\n", {} },
        ReadCase { "a root without children", "[M2]\n4 0 0 0 0\n", {} },
        ReadCase { "unused nodes before the root", "[M2]\n*$\n**$\n4 0 0 0 2\n", { { 0, 1 }, { 1, 1 } } }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The rule is trimmed but keeps its grid suffix, and its line number counts every line of the
// text. Only one blank after a tag is dropped, so "#c  second" keeps a leading blank, and the
// small c counts as a comment like the capital one. Node 1 in the top-left quadrant of a level 4
// root puts its cell at (-8, -7).
TEST(MacrocellRead, RuleGenerationAndInfo)
{
    const ReadPattern p = ReadPatternText(kRead,
        "[M2] (x)\n#N Name here\n#O Someone\n#C first\n#c  second\n#G 42\n#R  B36/S23:T100,80 \n*$\n4 1 0 0 "
        "0\n");
    EXPECT_EQ(p.strRule, "B36/S23:T100,80");
    EXPECT_EQ(p.nRuleLine, 7);
    EXPECT_EQ(p.generation, 42);
    EXPECT_EQ(p.info, (PatternInfo { "Name here", "Someone", { "first", " second" } }));
    EXPECT_EQ(FileCells(p), (CellSet { { -8, -7 } }));
    EXPECT_EQ(ReadPatternText(kRead, "[M2]\n").strRule, "");
}

// A chain of nodes each holding the one before in its top-left quadrant, from level 4 to `top`,
// over a leaf of one cell; `twice` puts the node before in the bottom-right quadrant too, so
// the box doubles with each level.
std::string Chain(int top, bool twice)
{
    std::ostringstream text;
    text << "[M2]\n*$\n";
    // The leaf is node 1 and each line adds one node, so the line of level L defines node L - 2
    // and refers to node L - 3. Level 4, for example, is node 2 and holds node 1.
    for (int level = 4; level <= top; ++level)
        text << level << ' ' << level - 3 << " 0 0 " << (twice ? level - 3 : 0) << '\n';
    return text.str();
}

TEST(MacrocellRead, DeepRootKeepsItsCoordinates)
{
    // Level 63: the corner lies at -2^62, -2^62 + 1.
    const ReadPattern p = ReadPatternText(kRead, Chain(63, false));
    // The shift must be done in 64 bits, as 2^62 does not fit an int.
    const std::int64_t half = std::int64_t(1) << 62;
    EXPECT_EQ(FileCells(p), (CellSet { { -half, -half + 1 } }));
}

// With the node doubled at each level, the second copy lies 2^(L-1) further on in both directions.
// The box is therefore 9 cells a side at level 4 and 2^L - 7 at level L, which is 2^63 - 7 at
// level 63. Expanding it would mean visiting 2^60 leaves, so the reader has to work out the box
// from the nodes.
TEST(MacrocellRead, BoxLargerThanTheLimitIsRefusedAtTheRootLine)
{
    // 61 lines of doubling: a box of 2^63 - 7 cells a side, refused without being expanded.
    EXPECT_EQ(ReadError(kRead, Chain(63, true)),
        "line 62: pattern is 9223372036854775801 x 9223372036854775801 cells, larger than 32000 x 32000");
    // The limit is inclusive: two cells 100 apart make a box of 101.
    auto read = [](int limit) {
        return [limit](CArchive& ar, const std::string& name) { return ReadMacrocell(ar, name, limit); };
    };
    // The last line, node 5 at level 7, holds node 4 in its top-left and bottom-right quadrants.
    // These lie 64 cells apart, so the two live cells span 65 columns and 65 rows.
    const std::string wide = "[M2]\n*$\n4 1 0 0 0\n5 2 0 0 0\n6 3 0 0 0\n7 4 0 0 4\n";
    EXPECT_EQ(ReadPatternText(read(65), wide).width, 65);
    EXPECT_EQ(ReadError(read(64), wide), "line 6: pattern is 65 x 65 cells, larger than 64 x 64");
}

struct ErrorCase {
    std::string text;
    std::string error; // "line N: " and the start of the fault
};

class MacrocellErrors : public ::testing::TestWithParam<ErrorCase> { };

// Only the start of the message is compared, so a table row may stop before the explanation that
// follows the fault; a failure prints the message in full.
TEST_P(MacrocellErrors, NameTheLine)
{
    const std::string error = ReadError(kRead, GetParam().text);
    EXPECT_EQ(error.substr(0, GetParam().error.size()), GetParam().error) << error;
}

// Nodes are numbered by leaf and node lines alone, while line numbers count everything. A child
// must be defined on an earlier line and be exactly one level below its parent: a level 5 node
// takes level 4 children, and a level 4 node takes leaves, which are level 3. Numbers too big for
// 64 bits must be reported with their digits as written, not wrapped round to a valid level or
// node.
INSTANTIATE_TEST_SUITE_P(Faults, MacrocellErrors,
    ::testing::Values(ErrorCase { "", "line 1: not a Macrocell file" },
        ErrorCase { "#R B3/S23\n[M2]\n", "line 1: not a Macrocell file" },
        ErrorCase { "[M2]\n.*x$\n", "line 2: 'x' in a leaf line" },
        ErrorCase { "[M2]\n*********$\n", "line 2: a row of a leaf line has more than 8 cells" },
        ErrorCase { "[M2]\n$$$$$$$$*$\n", "line 2: a leaf line has more than 8 rows" },
        ErrorCase { "[M2]\n*$\n4 0 2 0 0\n",
            "line 3: the top-right child, node 2, is not defined yet (this line defines node 2)" },
        ErrorCase { "[M2]\n*$\n4 0 0 0 3\n", "line 3: the bottom-right child, node 3, is not defined yet" },
        ErrorCase {
            "[M2]\n*$\n4 1 0 0 0\n5 0 0 1 0\n", "line 4: the bottom-left child, node 1, has level 3, not 4" },
        ErrorCase {
            "[M2]\n*$\n4 1 0 0 0\n4 2 0 0 0\n", "line 4: the top-left child, node 2, has level 4, not 3" },
        ErrorCase {
            "[M2]\n#R B3/S23\n1 0 1 1 0\n2 1 0 0 1\n", "line 3: a node of level 1: this is a multi-state" },
        ErrorCase { "[M2]\n0 0 0 0 0\n", "line 2: level 0 is out of range (4 to 63)" },
        ErrorCase { "[M2]\n64 0 0 0 0\n", "line 2: level 64 is out of range" },
        ErrorCase { "[M2]\n99999999999999999999999 0 0 0 0\n",
            "line 2: level 99999999999999999999999 is out of range" },
        ErrorCase { "[M2]\n4a 0 0 0 0\n", "line 2: a level is not a whole number" },
        ErrorCase { "[M2]\n4 0 0 0\n", "line 2: expected the bottom-right child" },
        ErrorCase { "[M2]\n4 0 0 x 0\n", "line 2: expected the bottom-left child" },
        ErrorCase { "[M2]\n4 0 0 0 0 0\n", "line 2: unexpected text after the four children" },
        ErrorCase { "[M2]\n*$\n4 1 0 0 99999999999999999999\n",
            "line 3: the bottom-right child, node 99999999999999999999, is not defined yet" },
        ErrorCase { "[M2]\n\n\nhello\n", "line 4: not a leaf line" },
        ErrorCase { "[M2]\n#G -5\n", "line 2: generation \"-5\" is not a whole number" },
        ErrorCase { "[M2]\n#G 99999999999999999999\n", "line 2: generation" },
        ErrorCase { "[M2]\n#C " + std::string(1 << 20, 'x') + "\n", "line 2: line is longer than 1048575" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The written file read back and placed by its suffix: column x + floor(w/2), row y + floor(h/2).
CellSet PlacedCells(const ReadPattern& p, const CCellGrid& grid)
{
    // Undoes the centring, so the grid must have the size of the one that was written. In a 17 x
    // 33 grid, cell (0, 0) is stored at (-8, -16) and comes back by adding 8 and 16.
    return Shifted(FileCells(p), grid.m_width / 2, grid.m_height / 2);
}

std::string WrittenMacrocell(const CCellGrid& grid, const PatternInfo& info = {})
{
    return WrittenText(WriteMacrocell, grid, info);
}

// The suffix is the one expected after the rule, which for some topologies is that of a plain
// grid.
struct RoundTripCase {
    int width, height;
    Topology topology;
    const char* suffix;
};

class MacrocellRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

TEST_P(MacrocellRoundTrip, SameCellsSamePlaceRuleAndGrid)
{
    const RoundTripCase& c = GetParam();
    // The seed depends only on the size, so a failing case repeats with the same cells.
    std::mt19937 rng(static_cast<unsigned>(c.width * 7 + c.height));
    // Live corners make the pattern reach all four edges, so a shift by one or a lost border row
    // or column shows up.
    CellSet cells { { 0, 0 }, { c.width - 1, 0 }, { 0, c.height - 1 }, { c.width - 1, c.height - 1 } };
    for (int i = 0; i < c.width * c.height / 20; ++i)
        cells.insert({ rng() % c.width, rng() % c.height });
    auto grid = GridOf(c.width, c.height, cells);
    grid->m_topology = c.topology;
    // A rule other than the default B3/S23 shows that the rule is taken from the grid.
    grid->m_born[6] = 1;
    grid->SetGeneration(1234);
    const PatternInfo info { "name", "author", { "one", "", "three" } };

    const std::string text = WrittenMacrocell(*grid, info);
    const ReadPattern back = ReadPatternText(kRead, text);
    EXPECT_EQ(PlacedCells(back, *grid), cells);
    EXPECT_EQ(back.strRule, std::string("B36/S23") + c.suffix);
    EXPECT_EQ(back.generation, 1234);
    EXPECT_EQ(back.info, info);
    EXPECT_EQ(MacrocellGridSuffix(*grid), c.suffix);
}

// Piller and Mobius grids are written with the :P suffix of a plain grid, so their topology does
// not survive the trip. In a Klein suffix the star follows the height for KleinLR and the width
// for KleinUD. The 16 x 16 case needs a root above level 4: its row 0 is stored at y = -8, but a
// level 4 root starts at y = -7.
INSTANTIATE_TEST_SUITE_P(Grids, MacrocellRoundTrip,
    ::testing::Values(RoundTripCase { 16, 16, Plain, ":P16,16" }, RoundTripCase { 17, 33, Torus, ":T17,33" },
        RoundTripCase { 100, 64, KleinLR, ":K100,64*" }, RoundTripCase { 63, 129, KleinUD, ":K63*,129" },
        RoundTripCase { 1000, 999, PillerLR, ":P1000,999" }, RoundTripCase { 40, 17, MobiusUD, ":P40,17" }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The format knows only dead and live: a wall is lost, while newborn, survivor and wall-life cells
// all come back as plain live cells.
TEST(MacrocellWrite, WallsDeadWallLifeLiveNothingElseInTheFile)
{
    auto grid = GridOf(20, 20, { { 1, 1 } }, Newborn);
    grid->SetCell(2, 2, Wall);
    grid->SetCell(3, 3, WallLife);
    grid->SetCell(4, 4, Survivor);
    EXPECT_EQ(PlacedCells(ReadPatternText(kRead, WrittenMacrocell(*grid)), *grid),
        (CellSet { { 1, 1 }, { 3, 3 }, { 4, 4 } }));

    // A grid without live cells gets no leaf or node line at all, and the reader must accept such
    // a text as an empty pattern.
    auto empty = GridOf(16, 16, {});
    EXPECT_EQ(WrittenMacrocell(*empty), "[M2] (Tessarel)\n#R B3/S23:P16,16\n");
    EXPECT_TRUE(FileCells(ReadPatternText(kRead, WrittenMacrocell(*empty))).empty());
}

TEST(MacrocellWrite, IdenticalSquaresAreWrittenOnce)
{
    // 1024 gliders in the same phase 16 cells apart: each straddles the same two leaves (rows
    // start at an odd coordinate), so a few leaf lines and a few node lines a level, not thousands.
    CellSet cells;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            for (const auto& [x, y] : kGlider)
                cells.insert({ 16 * i + x, 16 * j + y });
    auto grid = GridOf(512, 512, cells);
    const std::string text = WrittenMacrocell(*grid);
    const auto lines = std::count(text.begin(), text.end(), '\n');
    // Without sharing, two leaves for each of the 1024 gliders would already take 2048 lines.
    EXPECT_LE(lines, 30) << text;
    EXPECT_EQ(PlacedCells(ReadPatternText(kRead, text), *grid), cells);
}

// An empty string means that nothing is lost. KleinUD alone loses nothing, since a :K suffix can
// express it, whereas MobiusLR has to be named in the message.
TEST(MacrocellWrite, LossNamesWallsAndTopologies)
{
    auto grid = GridOf(16, 16, { { 1, 1 } });
    EXPECT_EQ(MacrocellLoss(*grid), "");
    grid->m_topology = KleinUD;
    EXPECT_EQ(MacrocellLoss(*grid), "");
    grid->SetCell(2, 2, Wall);
    grid->SetCell(3, 3, Wall);
    grid->SetCell(4, 4, WallLife);
    grid->m_topology = MobiusLR;
    // Two walls and one wall-life cell cover both the plural and the singular wording.
    const std::string loss = MacrocellLoss(*grid);
    EXPECT_NE(
        loss.find("2 walls would be written as dead cells and 1 wall-life cell would be written as live"),
        std::string::npos)
        << loss;
    // The topology serves as an index into the name table, so the table must keep the order of the
    // enumeration.
    EXPECT_NE(loss.find(kTopologyNames[MobiusLR]), std::string::npos) << loss;
}

} // namespace
