// The fast parser of cell lines against the general one: the same cells on tricky text, with
// the grid's earlier contents kept wherever the runs stop.
#include "CellPlacer.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Mostly what the writer makes (letters with counts), sprinkled with what only hand-made files
// hold: zeros, signs, blanks, other characters, counts long enough to saturate.
std::string RandomCellLine(std::mt19937& rng, int runs, int oddShare)
{
    std::string line;
    for (int i = 0; i < runs; ++i) {
        const unsigned pick = rng() % 100;
        if (static_cast<int>(pick) < oddShare) {
            static const char* const kOdd[]
                = { " ", "\t", "+", "-", "x", "a", "F", "@", "-3", " 7", "+2", "\v" };
            line += kOdd[rng() % std::size(kOdd)];
            continue;
        }
        line += static_cast<char>('A' + rng() % 5);
        switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
            break; // one cell
        case 3:
            line += std::to_string(rng() % 10);
            break;
        case 4:
            line += std::to_string(2 + rng() % 15);
            break;
        case 5:
            line += std::to_string(17 + rng() % 60);
            break; // longer than one vector store
        case 6:
            line += "0" + std::to_string(rng() % 20);
            break;
        default:
            line += std::string(1 + rng() % 24, static_cast<char>('1' + rng() % 9));
            break;
        }
    }
    return line;
}

struct PlacerCase {
    const char* name;
    int width, height;
    int layoutShift; // layout width = width + shift (0: the fast parser's case)
    int runsPerLine, lines, oddShare;
};

void PrintTo(const PlacerCase& c, std::ostream* os) { *os << c.name; }

class CellPlacerTest : public ::testing::TestWithParam<PlacerCase> { };

TEST_P(CellPlacerTest, FastParserPlacesWhatTheGeneralOneDoes)
{
    const PlacerCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.width * 7919 + c.height * 31 + c.oddShare));
    for (int round = 0; round < 60; ++round) {
        // Random earlier contents show any cell written past the last run.
        auto before = MakeRandomGrid(rng, ShapeParams(c.width, c.height));
        auto fast = CopyGrid(*before);
        auto general = CopyGrid(*before);
        const int lines = 1 + static_cast<int>(rng() % static_cast<unsigned>(c.lines));
        std::vector<std::string> text;
        for (int i = 0; i < lines; ++i)
            text.push_back(RandomCellLine(
                rng, 1 + static_cast<int>(rng() % static_cast<unsigned>(c.runsPerLine)), c.oddShare));
        {
            CellPlacer a(*fast, c.width + c.layoutShift);
            CellPlacer b(*general, c.width + c.layoutShift);
            for (const std::string& line : text) {
                if (!a.Full())
                    a.PlaceLine(line.c_str(), line.size());
                if (!b.Full())
                    b.PlaceLineGeneral(line.c_str());
                ASSERT_EQ(a.Full(), b.Full()) << "round " << round;
            }
        }
        std::string all;
        for (const std::string& line : text)
            all += line + "|";
        ASSERT_EQ(CellDifference(*general, *fast), "") << "round " << round << ": " << all.substr(0, 400);
    }
}

const PlacerCase kPlacerCases[] = {
    { "ShortLinesStopMidRow", 16, 16, 0, 6, 4, 0 },
    { "FillsAndOverrunsTheGrid", 17, 16, 0, 200, 4, 0 },
    { "OddCharacters", 23, 19, 0, 60, 6, 8 },
    { "MostlyOdd", 16, 16, 0, 40, 5, 45 },
    { "WideRowsManyLines", 300, 16, 0, 500, 12, 2 },
    { "NarrowerLayout", 40, 16, -7, 100, 6, 3 },
    { "WiderLayout", 16, 20, 9, 100, 6, 3 },
};

INSTANTIATE_TEST_SUITE_P(Cases, CellPlacerTest, ::testing::ValuesIn(kPlacerCases),
    [](const auto& info) { return std::string(info.param.name); });

// A grid taller than one band of rows: runs that cross from band to band, and a last line that
// stops inside the second band, whose other cells keep what they held.
TEST(CellPlacer, FastParserAcrossBands)
{
    std::mt19937 rng(11);
    auto before = MakeRandomGrid(rng, ShapeParams(16, 20000));
    auto fast = CopyGrid(*before);
    auto general = CopyGrid(*before);
    // 290000 of the 320000 cells, in runs of 1 to 40 cells, 300 runs a line; the first band
    // holds 16384 rows (2 MiB in rows of 128 bytes).
    std::vector<std::string> text(1);
    for (int cells = 0, runs = 0; cells < 290000; ++runs) {
        if (runs % 300 == 299)
            text.emplace_back();
        const int n = 1 + static_cast<int>(rng() % 40);
        text.back() += static_cast<char>('A' + rng() % 5);
        if (n > 1)
            text.back() += std::to_string(n);
        cells += n;
    }
    {
        CellPlacer a(*fast, 16);
        CellPlacer b(*general, 16);
        for (const std::string& line : text) {
            a.PlaceLine(line.c_str(), line.size());
            b.PlaceLineGeneral(line.c_str());
        }
        ASSERT_FALSE(a.Full()) << "the text must stop inside the grid";
    }
    EXPECT_EQ(CellDifference(*general, *fast), "");
    EXPECT_NE(CellDifference(*before, *fast), "");
}

} // namespace
