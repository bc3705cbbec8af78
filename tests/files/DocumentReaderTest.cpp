#include "CellPlacer.h"
#include "FailingStream.h"
#include "GridText.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>
#include <vector>

namespace {

const std::string kHead = "Tessarel(Ver.4)\n";
const std::string kTail16 = "16 16\nTORUS\n000100000\n001100000\n5\n";

// The grid every case reads into: 20 x 20 Survivor cells, KLEINUD, B3/S23, generation 7, so that
// whatever a file leaves alone shows.
std::unique_ptr<CCellGrid> DirtyGrid()
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(20, 20);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            grid->SetCell(x, y, Survivor);
    grid->m_topology = KleinUD;
    grid->SetGeneration(7);
    grid->m_density = 0.25;
    return grid;
}

struct ReadCase {
    const char* name;
    std::string text;
    int width;
    int height;
    Topology topology;
    const char* born;
    const char* survive;
    int generation;
    std::string cells; // the first cells in row-major order, as letters
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadGridTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadGridTest, ReadsTolerantly)
{
    const ReadCase& c = GetParam();
    auto grid = DirtyGrid();
    ReadFromString(c.text, *grid);
    EXPECT_EQ(grid->m_width, c.width);
    EXPECT_EQ(grid->m_height, c.height);
    EXPECT_EQ(grid->m_topology, c.topology);
    EXPECT_EQ(FlagText(grid->m_born), c.born);
    EXPECT_EQ(FlagText(grid->m_survive), c.survive);
    EXPECT_EQ(grid->m_generation, c.generation);
    EXPECT_EQ(RowMajorLetters(*grid, c.cells.size()), c.cells);
    EXPECT_EQ(grid->m_density, 0.25) << "reading never touches the density";
}

const char* const B3 = "000100000";
const char* const S23 = "001100000";
const char* const None = "000000000";

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const ReadCase kReadCases[] = {
    // Files that end early apply what they hold.
    { "EmptyFile", "", 20, 20, KleinUD, B3, S23, 7, "CCC" },
    { "HeaderOnly", kHead, 20, 20, KleinUD, B3, S23, 7, "CCC" },
    { "SizeOnly", kHead + "30 18", 30, 18, KleinUD, B3, S23, 7, Repeat("C", 20) + "AAAAAAAAAA" },
    { "NoCells", kHead + kTail16, 16, 16, Torus, B3, S23, 5, "CCC" },
    { "ShortCellText", kHead + kTail16 + "B3", 16, 16, Torus, B3, S23, 5, "BBBCC" },
    // The size line.
    { "WidthOnly", kHead + "24\n", 24, 16, KleinUD, B3, S23, 7, "" },
    { "SizeWithoutDigits", kHead + "big\n", 16, 16, KleinUD, B3, S23, 7, "" },
    { "EmptySizeLine", kHead + "\nTORUS", 16, 16, Torus, B3, S23, 7, "" },
    { "LeadingZerosAreDecimal", kHead + "020 030\n", 20, 30, KleinUD, B3, S23, 7, "" },
    // The topology line must match a keyword exactly.
    { "LowerCaseKeyword", kHead + "16 16\ntorus\n", 16, 16, KleinUD, B3, S23, 7, "" },
    { "KeywordWithBlank", kHead + "16 16\nTORUS \n", 16, 16, KleinUD, B3, S23, 7, "" },
    { "MobiusLR", kHead + "16 16\nMOBIUSLR\n", 16, 16, MobiusLR, B3, S23, 7, "" },
    // Rule lines: character i is tested for '1'; a shorter line leaves nothing behind.
    { "ShortRuleLines", kHead + "16 16\nTORUS\n0001\n\n", 16, 16, Torus, B3, None, 7, "" },
    { "LongRuleLine", kHead + "16 16\nTORUS\n1111111111111\n1x1\n", 16, 16, Torus, "111111111", "101000000",
        7, "" },
    { "RuleLineAfterALongerOne", kHead + "16 16\nTORUS\n111111111\n1\n", 16, 16, Torus, "111111111",
        "100000000", 7, "" },
    // The generation line.
    { "GenerationNotANumber", kHead + "16 16\nTORUS\n0\n0\nx\n", 16, 16, Torus, None, None, 0, "" },
    { "NegativeGeneration", kHead + "16 16\nTORUS\n0\n0\n -12\n", 16, 16, Torus, None, None, -12, "" },
    { "HugeGenerationSaturates", kHead + "16 16\nTORUS\n0\n0\n99999999999\n", 16, 16, Torus, None, None,
        INT_MAX, "" },
    // Runs.
    { "ZeroNegativeAndBareCountOne", kHead + kTail16 + "BA0BA-5BAB", 16, 16, Torus, B3, S23, 5, "BABABABCC" },
    { "DigitIsARunOfTheCurrentState", kHead + kTail16 + "B2\n12", 16, 16, Torus, B3, S23, 5, "BBBBC" },
    { "BlankBetweenRunsIsACell", kHead + kTail16 + "A3 B2", 16, 16, Torus, B3, S23, 5, "AAAABBC" },
    { "CountAfterBlanks", kHead + kTail16 + "A 3B", 16, 16, Torus, B3, S23, 5, "AAABC" },
    { "TextBeforeFirstLetterIsEmpty", kHead + kTail16 + "x3B", 16, 16, Torus, B3, S23, 5, "AAABC" },
    { "EmptyCellLinesAreSkipped", kHead + kTail16 + "B2\n\n\r\nE2", 16, 16, Torus, B3, S23, 5, "BBEEC" },
    { "RunsCarryAcrossLines", kHead + kTail16 + "B\n2A", 16, 16, Torus, B3, S23, 5, "BBAC" },
    { "CrLfLineEnds",
        "Tessarel(Ver.4)\r\n16 "
        "16\r\nTORUS\r\n000100000\r\n001100000\r\n5\r\nACA16BA13CB\r\nCA98D5A66EA51\r\n",
        16, 16, Torus, B3, S23, 5,
        "ACAAAAAAAAAAAAAA"
        "AABAAAAAAAAAAAAA"
        "CBCAAAAAAAAAAAAA" },
    // A cell line longer than 1023 characters comes in segments: "B12" cut after "B1" reads as
    // one B and then a lone '2', which is one more cell of the current state.
    { "SegmentsOf1023", kHead + "64 64\nTORUS\n0\n0\n0\n" + std::string(1021, 'B') + "B12", 64, 64, Torus,
        None, None, 0, std::string(1023, 'B') + "A" },
    // Sizes outside 16..32000: rows are laid out by the width as written when it is positive.
    { "NarrowWidthKeepsRows", kHead + "10 10\nTORUS\n0\n0\n0\nB100", 16, 16, Torus, None, None, 0,
        Repeat("BBBBBBBBBBCCCCCC", 10) + "CCCC" },
    { "ZeroWidthUsesGridWidth", kHead + "0 20\nTORUS\n0\n0\n0\nB20", 16, 20, Torus, None, None, 0,
        std::string(20, 'B') + "CCCC" },
    { "NegativeSize", kHead + "-5 -5\nTORUS\n0\n0\n0\nB20", 16, 16, Torus, None, None, 0,
        std::string(20, 'B') + "CCCC" },
    { "WideRowsAreCut", kHead + "40000 16\nTORUS\n0\n0\n0\nE40000B", 32000, 16, Torus, None, None, 0,
        std::string(32000, 'E') + "BCC" },
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadGridTest, ::testing::ValuesIn(kReadCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadGrid, CrLfFileReadsLikeLfFile)
{
    const std::string lf = kHead + kTail16 + "ACA16BA13CBCA98D5A66EA51";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    auto a = DirtyGrid();
    auto b = DirtyGrid();
    ReadFromString(lf, *a);
    ReadFromString(crlf, *b);
    EXPECT_EQ(WriteToString(*a), WriteToString(*b));
    EXPECT_EQ(WriteToString(*a), lf.substr(0, lf.size()));
}

// Runs that would overflow a 32-bit cell counter fill the grid, write nothing outside it and end.
TEST(ReadGrid, HugeRunsStopAtTheGridsEnd)
{
    std::string text = kHead + "16 16\nPLAIN\n0\n0\n0\n";
    for (int i = 0; i < 3000; ++i)
        text += "E2147483647";
    text += "\n" + std::string(100000, 'B');
    CCellGrid grid;
    ReadFromString(text, grid);
    ASSERT_EQ(grid.m_width, 16);
    for (int x = -1; x <= 16; ++x)
        for (int y = -1; y <= 16; ++y) {
            const bool inside = x >= 0 && x < 16 && y >= 0 && y < 16;
            ASSERT_EQ(grid.Column(x)[y], inside ? WallLife : Empty) << x << "," << y;
        }
}

TEST(ReadGrid, MoreRunsThanCellsPlaceOnlyInside)
{
    CCellGrid grid;
    ReadFromString(kHead + "16 16\nPLAIN\n0\n0\n0\nA255C10", grid);
    EXPECT_EQ(grid.GetCell(15, 15), Survivor);
    EXPECT_EQ(grid.GetCell(14, 15), Empty);
    EXPECT_EQ(grid.Column(0)[16], Empty) << "the ring below the grid";
    EXPECT_EQ(grid.Column(16)[0], Empty) << "the ring right of the grid";
}

// Grids this big read their plain lines in blocks on several threads: the same cells as placing
// every line in turn, with lines the general parser needs among them, text that stops early and
// text that goes on past the grid's end.
TEST(ReadGrid, BigGridReadsLikeLineByLine)
{
    std::mt19937 rng(5);
    for (const double share : { 0.4, 1.0, 1.3 }) {
        const int width = 301;
        const int height = 263;
        std::vector<std::string> lines;
        for (double cells = 0; cells < share * width * height;) {
            std::string line = rng() % 15 == 0 ? " 3" : "";
            for (int runs = 1 + static_cast<int>(rng() % 400); runs > 0; --runs) {
                const auto n = 1 + rng() % (rng() % 10 == 0 ? 900 : 9);
                line += static_cast<char>('A' + rng() % 5);
                if (n > 1)
                    line += std::to_string(n);
                cells += n;
            }
            lines.push_back(line);
        }
        std::string text = kHead + "301 263\nPLAIN\n0\n0\n0\n";
        for (const std::string& line : lines)
            text += line + "\n";
        CCellGrid grid;
        ReadFromString(text, grid);

        CCellGrid expected;
        expected.Resize(width, height);
        {
            CellPlacer placer(expected, width);
            for (const std::string& line : lines)
                if (!placer.Full())
                    placer.PlaceLine(line.c_str(), line.size());
        }
        EXPECT_EQ(CellDifference(expected, grid), "") << "share " << share;
    }
}

TEST(ReadGrid, BigRandomGridRoundTrips)
{
    std::mt19937 rng(9);
    auto grid = MakeRandomGrid(rng, ShapeParams(517, 389));
    CCellGrid read;
    ReadFromString(WriteToString(*grid), read);
    EXPECT_EQ(CellDifference(*grid, read), "");
}

// A document of several megabytes of cell text: the reader goes block by block on a thread of
// its own. Against reading every line from the archive in turn: the same cells, and the archive
// left at the same byte (right after the line that filled the grid). Among the lines: CR LF line
// ends, lines the general parser needs, lines longer than the archive's segments, and a last line
// without a line end.
std::string ManyBlocksCellText(std::mt19937& rng, std::int64_t cells)
{
    std::string text;
    for (std::int64_t placed = 0; placed < cells;) {
        const unsigned pick = rng() % 200;
        std::string line = pick == 0 ? " 3" : "";
        const int runs = pick == 1 ? 900 : 170;
        for (int i = 0; i < runs; ++i) {
            const auto n = 1 + rng() % 2;
            static const char* const kZeros[] = { "", "0", "00" };
            line += static_cast<char>('B' + rng() % 4);
            line += kZeros[rng() % 3] + std::to_string(n);
            placed += n;
        }
        text += line + (pick < 20 ? "\r\n" : "\n");
    }
    return text;
}

void ReadCellsLineByLine(const std::string& cellText, CCellGrid& grid, std::string& rest)
{
    CMemoryStream stream(cellText);
    CArchive ar(&stream, CArchive::load);
    {
        CellPlacer placer(grid, grid.m_width);
        char line[1024];
        std::size_t length = 0;
        while (!placer.Full()) {
            const char* text = ar.ReadStringInPlace(line, 1023, length);
            if (!text)
                break;
            placer.PlaceLine(text, length);
        }
    }
    rest.clear();
    char bytes[4096];
    for (std::size_t n; (n = ar.Read(bytes, sizeof bytes)) > 0;)
        rest.append(bytes, n);
}

TEST(ReadGrid, DocumentOfManyBlocksReadsLikeLineByLine)
{
    const std::string head = kHead + "3000 2000\nPLAIN\n0\n0\n0\n";
    std::mt19937 rng(17);
    for (const double share : { 0.7, 1.2 }) {
        std::string cellText = ManyBlocksCellText(rng, static_cast<std::int64_t>(share * 3000 * 2000));
        cellText += "C7"; // no line end
        CCellGrid expected;
        expected.Resize(3000, 2000);
        std::string expectedRest;
        ReadCellsLineByLine(cellText, expected, expectedRest);

        const std::string text = head + cellText;
        CMemoryStream stream(text);
        CArchive ar(&stream, CArchive::load);
        CCellGrid grid;
        ReadGrid(ar, grid);
        std::string rest;
        char bytes[4096];
        for (std::size_t n; (n = ar.Read(bytes, sizeof bytes)) > 0;)
            rest.append(bytes, n);
        ASSERT_GT(text.size(), std::size_t(8) << 20) << "several blocks";
        EXPECT_EQ(CellDifference(expected, grid), "") << "share " << share;
        EXPECT_EQ(rest.size(), expectedRest.size()) << "share " << share;
        EXPECT_TRUE(rest == expectedRest) << "share " << share;
    }
}

// A read error half-way: it reaches the caller, and the grid holds the cells of the whole lines
// before some point ahead of the error, none after.
TEST(ReadGrid, ReadErrorInTheMiddleKeepsWholeLinesBeforeIt)
{
    constexpr std::int64_t kCells = 3000 * 2000;
    std::mt19937 rng(23);
    const std::string cellText = ManyBlocksCellText(rng, kCells);
    const std::size_t failAt = cellText.size() * 2 / 3;
    // Line by line, the number of cells placed after each whole line before the error.
    std::vector<std::int64_t> lineEnds { 0 };
    CCellGrid expected;
    expected.Resize(3000, 2000);
    {
        CellPlacer placer(expected, 3000);
        CMemoryStream stream(cellText.substr(0, cellText.rfind('\n', failAt) + 1));
        CArchive ar(&stream, CArchive::load);
        char line[1024];
        std::size_t length = 0;
        while (const char* text = ar.ReadStringInPlace(line, 1023, length)) {
            placer.PlaceLine(text, length);
            lineEnds.push_back(kCells - placer.Remaining());
        }
    }

    FailingStream stream(kHead + "3000 2000\nPLAIN\n0\n0\n0\n" + cellText.substr(0, failAt));
    CArchive ar(&stream, CArchive::load);
    CCellGrid grid;
    EXPECT_THROW(ReadGrid(ar, grid), CFileException);
    ASSERT_EQ(grid.m_width, 3000);
    // The runs have no Empty cells: the placed ones are those before the first Empty one.
    std::int64_t placed = 0;
    while (placed < kCells
        && grid.GetCell(static_cast<int>(placed % 3000), static_cast<int>(placed / 3000)) != Empty)
        ++placed;
    EXPECT_GT(placed, 0) << "the blocks before the error are placed";
    EXPECT_TRUE(std::binary_search(lineEnds.begin(), lineEnds.end(), placed)) << placed;
    for (std::int64_t k = 0; k < kCells; ++k) {
        const int x = static_cast<int>(k % 3000);
        const int y = static_cast<int>(k / 3000);
        ASSERT_EQ(grid.GetCell(x, y), k < placed ? expected.GetCell(x, y) : Empty) << k;
    }
}

} // namespace
