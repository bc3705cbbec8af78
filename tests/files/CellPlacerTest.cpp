// The fast parser of cell lines against the general one: the same cells on tricky text, with
// the grid's earlier contents kept wherever the runs stop.
#include "CellPlacer.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <cstring>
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

// Blocks of lines placed on several threads against the same lines placed one by one: pieces
// that end inside a row, runs that cross pieces, rows and bands, grids of odd sizes, text that
// stops early or holds more runs than the grid has cells, and plain lines mixed with lines that
// need the general parser (the state carries over), line feeds with and without a carriage
// return, and lines longer than a block takes.
struct BlockCase {
    const char* name;
    int width, height;
    int parts;
    std::size_t bandBytes;
    int runsPerLine, lines;
    int maxCount; // counts of 1 .. maxCount, some written with leading zeros or many digits
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class CellPlacerBlockTest : public ::testing::TestWithParam<BlockCase> { };

std::string RandomPlainLine(std::mt19937& rng, int runs, int maxCount)
{
    std::string line;
    for (int i = 0; i < runs; ++i) {
        line += static_cast<char>('A' + rng() % 5);
        const unsigned pick = rng() % 16;
        const auto n = 1 + rng() % static_cast<unsigned>(maxCount);
        if (pick < 5)
            continue;
        if (pick == 5)
            line += "0";
        else if (pick == 6)
            line += "00" + std::to_string(n);
        else if (pick == 7)
            line += std::string(1 + rng() % 20, '9'); // past the grid
        else
            line += std::to_string(n);
    }
    return line;
}

// A line as the archive hands it over: up to its first NUL.
std::string ArchiveText(const std::string& line) { return std::string(line.c_str()); }

constexpr std::size_t kLineMax = 1023;

TEST_P(CellPlacerBlockTest, PlacesWhatLineByLinePlacingDoes)
{
    const BlockCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.width * 131 + c.height * 7 + c.parts));
    for (int round = 0; round < 25; ++round) {
        auto before = MakeRandomGrid(rng, ShapeParams(c.width, c.height));
        auto blocks = CopyGrid(*before);
        auto lines = CopyGrid(*before);
        const int count = 1 + static_cast<int>(rng() % static_cast<unsigned>(c.lines));
        std::vector<std::string> text;
        for (int i = 0; i < count; ++i) {
            std::string line = RandomPlainLine(
                rng, 1 + static_cast<int>(rng() % static_cast<unsigned>(c.runsPerLine)), c.maxCount);
            switch (rng() % 40) {
            case 0:
                line = std::to_string(rng() % 30) + line;
                break;
            case 1:
                line.clear();
                break;
            case 2:
                line.insert(line.size() / 2, 1, '\0');
                break;
            case 3:
                line.insert(line.size() / 2, 1, '\r');
                break;
            case 4:
                line.insert(line.size() / 2, " 3");
                break;
            case 5:
                line.resize(kLineMax + rng() % 3, 'B'); // 1023 still goes as a line; longer ones not
                break;
            default:
                break;
            }
            text.push_back(line);
        }
        std::string all;
        {
            CellPlacer a(*blocks, c.width, c.bandBytes);
            CellPlacer b(*lines, c.width);
            std::string block;
            std::size_t fullAt = std::string::npos; // where b became full, in the block
            std::size_t longAt = std::string::npos; // the first long line, in the block
            const auto flush = [&] {
                if (block.empty())
                    return;
                const std::size_t size = block.size();
                const std::size_t expected = std::min({ fullAt, longAt, size });
                block.append(CellPlacer::kTextPadding, 'A');
                ASSERT_EQ(a.PlaceText(block.data(), size, c.parts, kLineMax), expected) << "round " << round;
                block.clear();
                fullAt = std::string::npos;
                longAt = std::string::npos;
            };
            for (const std::string& line : text) {
                all += line + "|";
                const bool tooLong = line.size() > kLineMax;
                if (block.empty() && b.Full())
                    fullAt = 0;
                if (tooLong && longAt == std::string::npos)
                    longAt = block.size();
                block += line + (rng() % 3 == 0 ? "\r\n" : "\n");
                const bool wasFull = b.Full();
                // A longer line is what the archive cuts into segments; the blocks leave it to
                // the caller.
                if (!tooLong && longAt == std::string::npos)
                    b.PlaceLine(ArchiveText(line).c_str(), ArchiveText(line).size());
                if (!wasFull && b.Full() && fullAt == std::string::npos && longAt == std::string::npos)
                    fullAt = block.size();
                if (tooLong || rng() % 4 == 0) {
                    flush();
                    if (tooLong) {
                        for (std::size_t i = 0; i < line.size(); i += kLineMax) {
                            const std::string segment = ArchiveText(line.substr(i, kLineMax));
                            a.PlaceLine(segment.c_str(), segment.size());
                            b.PlaceLine(segment.c_str(), segment.size());
                        }
                    }
                }
            }
            flush();
            ASSERT_EQ(a.Full(), b.Full()) << "round " << round;
            ASSERT_EQ(a.Remaining(), b.Remaining()) << "round " << round;
        }
        ASSERT_EQ(CellDifference(*lines, *blocks), "") << "round " << round << ": " << all.substr(0, 400);
    }
}

const BlockCase kBlockCases[] = {
    { "OneCellWideManyParts", 1, 300, 7, 1, 5, 30, 3 },
    { "OddSizeStopsEarly", 37, 53, 3, 1, 20, 6, 20 },
    { "OddSizeOverruns", 37, 53, 5, 1, 60, 40, 30 },
    { "RunsCrossRowsAndPieces", 13, 400, 16, 1, 30, 40, 60 },
    { "WideRowsBands", 300, 700, 9, 1, 200, 30, 400 },
    { "OnePart", 64, 260, 1, 1, 100, 20, 40 },
    { "BandHoldsTheGrid", 129, 131, 4, std::size_t(1) << 24, 120, 30, 70 },
};

INSTANTIATE_TEST_SUITE_P(Cases, CellPlacerBlockTest, ::testing::ValuesIn(kBlockCases),
    [](const auto& info) { return std::string(info.param.name); });

// A line longer than the archive's segments ends what a block takes, wherever it lies in the
// pieces; up to that length (without the carriage return) a line goes whole.
TEST(CellPlacer, BlockStopsAtTheFirstLongerLine)
{
    const std::string b1023(kLineMax, 'B');
    const struct {
        std::string text;
        std::size_t taken; // npos: all
    } cases[] = {
        { "A5\n" + b1023 + "B\nC3\n", 3 },
        { "A5\n" + b1023 + "\nC3\n", std::string::npos },
        { "A5\n" + b1023 + "\r\nC3\n", std::string::npos },
        { "A5\n" + b1023 + "\r\r\nC3\n", 3 },
        { b1023 + b1023 + "\nC3\n", 0 },
    };
    for (const auto& c : cases) {
        for (int parts = 1; parts <= 4; ++parts) {
            CCellGrid grid;
            grid.Resize(3000, 100);
            std::string text = c.text;
            const std::size_t size = text.size();
            text.append(CellPlacer::kTextPadding, '\0');
            CellPlacer placer(grid, 3000);
            EXPECT_EQ(placer.PlaceText(text.data(), size, parts, kLineMax), std::min(c.taken, size))
                << c.text.size() << " " << parts;
            const std::int64_t placed = c.taken == 0 ? 0 : c.taken == 3 ? 5 : 5 + 1023 + 3;
            EXPECT_EQ(placer.Remaining(), 300000 - placed);
        }
    }
}
