// Macrocell files against bgolly (Debian's golly package): what is written here bgolly reads as
// the same cells, rule and grid; bgolly's placement of a pattern agrees with our reader's; and a
// glider run on each bounded grid by bgolly lands where our step puts it. Skipped without bgolly.
#include "MacrocellFile.h"
#include "PatternText.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

const PatternReader kRead = [](CArchive& ar, const std::string& name) { return ReadMacrocell(ar, name); };

std::string FindBgolly()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/usr/games";
    dirs += ":/usr/games";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/bgolly";
        if (end > start && std::filesystem::exists(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

// A two-state RLE as bgolly writes it: "x = W, y = H, rule = R", then runs of b, o and $ up to '!'.
struct Rle {
    std::string rule;
    CellSet cells; // from the box's top-left corner
};

Rle ParseRle(const std::string& text)
{
    Rle rle;
    std::istringstream in(text);
    std::string line;
    std::int64_t x = 0, y = 0, count = 0;
    bool header = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (!header) {
            header = true;
            const auto at = line.find("rule = ");
            if (at != std::string::npos)
                rle.rule = line.substr(at + 7);
            continue;
        }
        for (char c : line) {
            if (c >= '0' && c <= '9') {
                count = count * 10 + (c - '0');
                continue;
            }
            const std::int64_t n = count ? count : 1;
            count = 0;
            if (c == 'b') {
                x += n;
            } else if (c == 'o') {
                for (std::int64_t i = 0; i < n; ++i)
                    rle.cells.insert({ x++, y });
            } else if (c == '$') {
                y += n;
                x = 0;
            } else if (c == '!') {
                return rle;
            }
        }
    }
    return rle;
}

CellSet FromCorner(const CellSet& cells)
{
    if (cells.empty())
        return cells;
    std::int64_t minX = cells.begin()->first, minY = cells.begin()->second;
    for (const auto& [x, y] : cells)
        minX = std::min(minX, x), minY = std::min(minY, y);
    CellSet out;
    for (const auto& [x, y] : cells)
        out.insert({ x - minX, y - minY });
    return out;
}

CellSet LiveCells(const CCellGrid& grid)
{
    CellSet cells;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (IsLive(grid.GetCell(x, y)))
                cells.insert({ x, y });
    return cells;
}

class MacrocellGolly : public TempFolderTest {
protected:
    void SetUp() override
    {
        m_strBgolly = FindBgolly();
        if (m_strBgolly.empty())
            GTEST_SKIP() << "bgolly not found (Debian package golly): the comparison with it is skipped";
    }

    // bgolly (HashLife, which reads Macrocell) runs `generations` and writes `out`.
    void Run(const std::string& in, const std::string& out, int generations)
    {
        const std::string command = "'" + m_strBgolly + "' -q -q -a HashLife -m "
            + std::to_string(generations) + " -o '" + out + "' '" + in + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_TRUE(std::filesystem::exists(out)) << command;
    }

    std::string m_strBgolly;
};

TEST_F(MacrocellGolly, ReadsWhatIsWrittenHereAsTheSameCellsRuleAndGrid)
{
    struct Case {
        int width, height;
        Topology topology;
        const char* rule;
    } cases[] = { { 100, 77, Plain, "B36/S23:P100,77" }, { 40, 30, Torus, "B36/S23:T40,30" },
        { 64, 33, KleinLR, "B36/S23:K64,33*" }, { 31, 50, KleinUD, "B36/S23:K31*,50" } };
    for (const Case& c : cases) {
        std::mt19937 rng(static_cast<unsigned>(c.width));
        CellSet cells;
        for (int i = 0; i < c.width * c.height / 4; ++i)
            cells.insert({ rng() % c.width, rng() % c.height });
        auto grid = GridOf(c.width, c.height, cells);
        grid->m_topology = c.topology;
        grid->m_born[6] = 1;
        WriteText(Path("in.mc"), WrittenText(WriteMacrocell, *grid));
        Run(Path("in.mc"), Path("out.rle"), 0);
        const Rle rle = ParseRle(ReadText(Path("out.rle")));
        EXPECT_EQ(rle.rule, c.rule);
        EXPECT_EQ(rle.cells, FromCorner(cells)) << c.rule;
    }
}

TEST_F(MacrocellGolly, PlacesPatternsWhereOurReaderDoes)
{
    // bgolly puts an RLE at its #CXRLE position and writes Macrocell; our reader must find the
    // cells at the same coordinates, in roots of several levels.
    const std::pair<int, int> positions[]
        = { { 0, 0 }, { 10, -20 }, { -1, -1 }, { -1000, 537 }, { 4095, -4096 } };
    for (const auto& [x, y] : positions) {
        WriteText(Path("in.rle"),
            "#CXRLE Pos=" + std::to_string(x) + "," + std::to_string(y)
                + "\nx = 5, y = 4, rule = B3/S23\nbo2bo$o$o3bo$4o!\n");
        Run(Path("in.rle"), Path("out.mc"), 0);
        const ReadPattern p = ReadPatternText(kRead, ReadText(Path("out.mc")));
        const CellSet expected { { 1, 0 }, { 4, 0 }, { 0, 1 }, { 0, 2 }, { 4, 2 }, { 0, 3 }, { 1, 3 },
            { 2, 3 }, { 3, 3 } };
        CellSet shifted;
        for (const auto& [cx, cy] : expected)
            shifted.insert({ cx + x, cy + y });
        EXPECT_EQ(FileCells(p), shifted) << "at " << x << "," << y;
    }
}

TEST_F(MacrocellGolly, ReadsWhatBgollyWritesOfALargerPattern)
{
    // A random 300 x 200 pattern at an odd place, as RLE rows of 'b' and 'o': bgolly's Macrocell
    // of it (many different leaves and nodes, a root of level 11) reads back cell for cell.
    std::mt19937 rng(300);
    CellSet cells;
    std::string rle = "#CXRLE Pos=-517,133\nx = 300, y = 200, rule = B3/S23\n";
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            const bool live = rng() % 3 == 0 || (x == 299 && y == 199) || (x == 0 && y == 0);
            if (live)
                cells.insert({ x - 517, y + 133 });
            rle += live ? 'o' : 'b';
            if (x % 60 == 59)
                rle += '\n';
        }
        rle += y == 199 ? "!\n" : "$\n";
    }
    WriteText(Path("in.rle"), rle);
    Run(Path("in.rle"), Path("out.mc"), 0);
    EXPECT_EQ(FileCells(ReadPatternText(kRead, ReadText(Path("out.mc")))), cells);
}

TEST_F(MacrocellGolly, GliderRunOnEachBoundedGridLandsWhereOurStepPutsIt)
{
    // A glider heading up and left from near the top-left corner crosses both joins of every
    // grid; bgolly's result, read here and placed by its suffix, must equal our own run.
    const Topology topologies[] = { Plain, Torus, KleinLR, KleinUD };
    for (const Topology topology : topologies) {
        for (const int generations : { 0, 4, 30, 97 }) {
            auto grid = GridOf(21, 18, { { 2, 1 }, { 3, 1 }, { 1, 2 }, { 2, 2 }, { 3, 3 } });
            grid->m_topology = topology;
            WriteText(Path("in.mc"), WrittenText(WriteMacrocell, *grid));
            Run(Path("in.mc"), Path("out.mc"), generations);
            const ReadPattern p = ReadPatternText(kRead, ReadText(Path("out.mc")));
            CellSet placed;
            for (const auto& [x, y] : FileCells(p))
                placed.insert({ x + grid->m_width / 2, y + grid->m_height / 2 });
            grid->Evolve(generations);
            EXPECT_EQ(placed, LiveCells(*grid)) << kTopologyNames[topology] << " after " << generations;
            EXPECT_EQ(p.strRule, "B3/S23" + MacrocellGridSuffix(*grid));
        }
    }
}

} // namespace
