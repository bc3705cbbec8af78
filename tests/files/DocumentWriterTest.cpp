/*
 * Checks the document text written for a grid: six header lines, then runs of equal cells in
 * row-major order, each a state letter and a count that is left out when it is 1. Small grids are
 * compared with exact text, larger ones with line-length rules or with a plain cell-by-cell writer
 * kept here as the reference. The remaining tests cover appending a single run, clamping the
 * generation, and reading a written document back.
 */
#include "GridText.h"
#include "RandomGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace {

// The runs add up to 16 * 16 = 256 cells. D5 covers cells 133 to 137, which is row 8 (8 * 16 =
// 128), x 5 to 9; E is cell 204, at (12, 12).
const char kGliderDocument[]
    = "Tessarel(Ver.4)\n16 16\nTORUS\n000100000\n001100000\n5\nACA16BA13CBCA98D5A66EA51";

std::unique_ptr<CCellGrid> GliderGrid()
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(16, 16);
    grid->m_topology = Torus;
    grid->SetGeneration(5);
    grid->SetCell(1, 0, Survivor);
    grid->SetCell(0, 2, Survivor);
    grid->SetCell(2, 2, Survivor);
    grid->SetCell(2, 1, Newborn);
    grid->SetCell(1, 2, Newborn);
    for (int x = 5; x <= 9; ++x)
        grid->SetCell(x, 8, Wall);
    grid->SetCell(12, 12, WallLife);
    return grid;
}

// Splits the text after the six header lines, which must all be present: past a missing line feed,
// npos + 1 wraps to 0 and the search starts over. Each line but the last keeps its line feed, so a
// document that ended in one would give an extra empty string at the end.
std::vector<std::string> CellLines(const std::string& document)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i)
        pos = document.find('\n', pos) + 1;
    while (pos <= document.size()) {
        const auto end = document.find('\n', pos);
        if (end == std::string::npos) {
            lines.push_back(document.substr(pos));
            break;
        }
        lines.push_back(document.substr(pos, end - pos + 1)); // with its line feed
        pos = end + 1;
    }
    return lines;
}

TEST(WriteGrid, WorkedExampleIsExact)
{
    const std::string text = WriteToString(*GliderGrid());
    EXPECT_EQ(text, kGliderDocument);
    EXPECT_EQ(text.size(), 74u);
}

TEST(WriteGrid, EmptyDefaultGridIsOneRun)
{
    // A new grid is 64 by 64, all Empty, so one run of 4096 cells covers it.
    CCellGrid grid;
    EXPECT_EQ(WriteToString(grid), "Tessarel(Ver.4)\n64 64\nPLAIN\n000100000\n001100000\n0\nA4096");
}

TEST(WriteGrid, FirstRunNeedNotBeEmpty)
{
    CCellGrid grid;
    grid.SetCell(0, 0, Newborn);
    grid.SetCell(1, 0, Newborn);
    const auto lines = CellLines(WriteToString(grid));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "B2A4094");
}

// Lines are cut after the first run that takes them past 512 characters, never inside a run.
void ExpectLinesCutAfter512(const std::string& document)
{
    const auto lines = CellLines(document);
    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool last = i + 1 == lines.size();
        SCOPED_TRACE("cell line " + std::to_string(i));
        EXPECT_EQ(line.back() == '\n', !last);
        const std::string body = last ? line : line.substr(0, line.size() - 1);
        // At most 512 characters before the last run, then a letter and up to ten digits: 512 + 11
        // = 523.
        EXPECT_LE(body.size(), 523u);
        if (!last) {
            EXPECT_GE(body.size(), 513u);
        }
        EXPECT_TRUE(body[0] >= 'A' && body[0] <= 'E') << "a line starts with a run";
        // The index of the last letter equals the number of characters before the last run.
        const auto lastRun = body.find_last_of("ABCDE");
        if (!last) {
            EXPECT_LE(lastRun, 512u) << "the line was already past 512 before its last run";
        }
    }
}

TEST(WriteGrid, ChangeAtEveryCellCutsLinesAt513)
{
    CCellGrid grid;
    // x + y * 64 is the row-major index, so each cell differs from the one before it, even across
    // row ends. Every run is then one letter, and a line passes 512 at exactly 513 characters, 514
    // with the line feed.
    for (int y = 0; y < grid.m_height; ++y)
        for (int x = 0; x < grid.m_width; ++x)
            grid.SetCell(x, y, static_cast<CellState>((x + y * 64) % 5));
    const std::string text = WriteToString(grid);
    ExpectLinesCutAfter512(text);
    for (const auto& line : CellLines(text))
        if (line.back() == '\n') {
            EXPECT_EQ(line.size(), 514u);
        }
}

TEST(WriteGrid, RunsOfMixedLengthsCutBetween513And523)
{
    std::mt19937 rng(7);
    CCellGrid grid;
    grid.Resize(4000, 300);
    // Runs of 1 to 9999 cells: counts of one to four digits make lines end anywhere in 513..517.
    std::uniform_int_distribution<int> length(1, 9999), state(0, 4);
    std::int64_t k = 0;
    const std::int64_t total = std::int64_t(grid.m_width) * grid.m_height;
    while (k < total) {
        // About one draw in four is a single cell, mixing bare letters with long counts.
        // Neighbouring draws of the same state merge into one run.
        const int n = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 1 : length(rng);
        const auto s = static_cast<CellState>(state(rng));
        for (int i = 0; i < n && k < total; ++i, ++k)
            grid.SetCell(static_cast<int>(k % grid.m_width), static_cast<int>(k / grid.m_width), s);
    }
    ExpectLinesCutAfter512(WriteToString(grid));
}

// 512 one-cell runs fill 512 characters, not yet past 512; the next run, "C123456", takes the
// line to 519, and the line is cut right after it.
TEST(WriteGrid, LineIsCutAfterTheRunThatPassesLength512)
{
    CCellGrid grid;
    grid.Resize(400, 400);
    std::string expected;
    std::int64_t k = 0;
    const auto set = [&](CellState s) {
        grid.SetCell(static_cast<int>(k % 400), static_cast<int>(k / 400), s);
        ++k;
    };
    for (int i = 0; i < 512; ++i) {
        // Wall and Newborn alternate, so no two runs merge. The last of the 512 is Newborn, which
        // also keeps the Survivor run apart.
        const auto s = i % 2 ? Newborn : Wall;
        set(s);
        expected += Letter(s);
    }
    for (int i = 0; i < 123456; ++i)
        set(Survivor);
    expected += "C123456\n";
    set(Newborn);
    const auto lines = CellLines(WriteToString(grid));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], expected);
    // k is 512 + 123456 + 1 = 123969 here, so the rest of the grid is A36031.
    EXPECT_EQ(lines[1], "BA" + std::to_string(400 * 400 - k));
}

// The cell text as the format describes writing it, cell by cell with AppendRun into one line.
std::string PlainCellText(const CCellGrid& grid)
{
    std::string text;
    // The buffer cannot overflow: a line is at most 512 characters when a run of up to 11 is
    // added.
    char line[1024] = "";
    int current = Empty;
    // Starting with Empty and count 0 means a first cell of another state appends an empty run,
    // which adds nothing.
    int count = 0;
    for (std::int64_t k = 0; k < std::int64_t(grid.m_width) * grid.m_height; ++k) {
        const int cell = grid.GetCell(static_cast<int>(k % grid.m_width), static_cast<int>(k / grid.m_width));
        if (cell == current) {
            ++count;
            continue;
        }
        AppendRun(line, current, count);
        current = cell;
        count = 1;
        if (std::strlen(line) > 512) {
            text += line;
            text += '\n';
            line[0] = '\0';
        }
    }
    // The last run is still open after the loop, and its line gets no line feed.
    AppendRun(line, current, count);
    return text + line;
}

// Runs drawn from a length range, so that counts around 9/10, 99/100 and row ends all occur.
struct RunMixCase {
    const char* name;
    int width, height;
    int shortest, longest;
};

// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const RunMixCase& c, std::ostream* os) { *os << c.name; }

class WriterRunsTest : public ::testing::TestWithParam<RunMixCase> { };

TEST_P(WriterRunsTest, WritesWhatTheCellByCellAlgorithmWrites)
{
    const RunMixCase& c = GetParam();
    // The seed depends only on the case, so a failure repeats: SingleCells uses 47 * 131 + 1 =
    // 6158.
    std::mt19937 rng(static_cast<unsigned>(c.width * 131 + c.longest));
    for (int round = 0; round < 8; ++round) {
        CCellGrid grid;
        grid.Resize(c.width, c.height);
        const std::int64_t total = std::int64_t(c.width) * c.height;
        for (std::int64_t k = 0; k < total;) {
            const int n = std::uniform_int_distribution<int>(c.shortest, c.longest)(rng);
            const auto s = static_cast<CellState>(rng() % kCellStateCount);
            for (int i = 0; i < n && k < total; ++i, ++k)
                grid.SetCell(static_cast<int>(k % c.width), static_cast<int>(k / c.width), s);
        }
        const std::string document = WriteToString(grid);
        std::size_t pos = 0;
        for (int i = 0; i < 6; ++i)
            pos = document.find('\n', pos) + 1;
        ASSERT_EQ(document.substr(pos), PlainCellText(grid)) << "round " << round;
    }
}

// Widths and run lengths are paired to move run ends against row ends: at width 17, a run of 90
// cells or more spans at least five full rows.
const RunMixCase kRunMixes[] = {
    { "SingleCells", 47, 16, 1, 1 },
    { "ShortRuns", 16, 40, 1, 3 },
    { "AroundTenAndAHundred", 133, 30, 1, 120 },
    { "RowLongRuns", 61, 50, 20, 200 },
    { "RunsOverManyRows", 17, 300, 90, 5000 },
    { "WideRows", 1000, 20, 1, 40 },
};

INSTANTIATE_TEST_SUITE_P(Mixes, WriterRunsTest, ::testing::ValuesIn(kRunMixes),
    [](const auto& info) { return std::string(info.param.name); });

struct RunCase {
    int state;
    int count;
    const char* before;
    const char* after;
};

class AppendRunTest : public ::testing::TestWithParam<RunCase> { };

TEST_P(AppendRunTest, AppendsTheRunText)
{
    const RunCase& c = GetParam();
    char line[1024];
    // AppendRun extends the text in place, so the case's constant string is first copied into a
    // writable buffer.
    std::snprintf(line, sizeof line, "%s", c.before);
    AppendRun(line, c.state, c.count);
    EXPECT_STREQ(line, c.after);
}

// 1024000000 is 32000 * 32000, the cell count of a grid of the largest size. A count of 0 and
// states outside 0 to 4 must leave the line as it was.
INSTANTIATE_TEST_SUITE_P(Cases, AppendRunTest,
    ::testing::Values(RunCase { Empty, 1, "", "A" }, RunCase { Newborn, 2, "", "B2" },
        RunCase { Survivor, 16, "A", "AC16" }, RunCase { Wall, 1024000000, "E", "ED1024000000" },
        RunCase { WallLife, 7, "B3", "B3E7" }, RunCase { Empty, 0, "B3", "B3" }, RunCase { 5, 3, "B3", "B3" },
        RunCase { -1, 3, "", "" }));

// The generation line is a 32-bit field: a 64-bit count past it is written as the nearest value
// it holds, and counts inside it exactly as before.
TEST(WriteGrid, GenerationPastThirtyTwoBitsIsClamped)
{
    const struct {
        std::int64_t generation;
        const char* line;
    } cases[] = {
        { 2147483647, "\n2147483647\n" },
        { 2147483648, "\n2147483647\n" },
        { INT64_MAX, "\n2147483647\n" },
        { -12, "\n-12\n" },
        { INT64_MIN, "\n-2147483648\n" },
    };
    for (const auto& c : cases) {
        CCellGrid grid;
        grid.SetGeneration(c.generation);
        const std::string text = WriteToString(grid);
        // The survive line is part of the search, so the number must stand directly below it and
        // cannot match elsewhere in the text.
        EXPECT_NE(text.find(std::string("001100000") + c.line), std::string::npos) << c.generation;
        CCellGrid back;
        ReadFromString(text, back);
        // What comes back is the clamped value, not the one set: 2147483648 returns as 2147483647.
        EXPECT_EQ(back.m_generation, DocumentGeneration(c.generation));
    }
}

// What the writer writes the reader reads back exactly, into a grid that held something else.
class RoundTripTest : public ::testing::TestWithParam<int> { };

TEST_P(RoundTripTest, ReaderRestoresEverything)
{
    // Each topology has its own seed, so its six grids differ from the others' yet stay the same
    // on every run.
    std::mt19937 rng(1000 + GetParam());
    for (int i = 0; i < 6; ++i) {
        RandomGridParams params;
        params.topology = GetParam();
        params.maxWidth = 200;
        params.maxHeight = 200;
        auto original = MakeRandomGrid(rng, params);
        original->m_density = 0.0;
        // The target starts with random contents, so anything the reader failed to overwrite would
        // show as a difference.
        auto target = MakeRandomGrid(rng);
        // Reading leaves the density alone, so both sides are set to the same value before the
        // comparison.
        target->m_density = 0.0;
        ReadFromString(WriteToString(*original), *target);
        EXPECT_EQ(GridDifference(*original, *target), "") << "grid " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Topologies, RoundTripTest, ::testing::Range(0, kTopologyCount),
    [](const auto& info) { return std::string(kTopologyKeywords[info.param]); });

} // namespace
