/*
 * Pins how pattern bytes become a grid and how a grid becomes bytes again, for several text
 * formats with and without gzip. Bytes have their format detected, are parsed, then placed on a
 * grid whose size, topology and rule come from the header; errors carry the input's name and the
 * line. The parameterised suites feed short texts to ReadPatternBytes or DetectFormat, while the
 * temp-folder tests go through real files, because there the file name takes part in the outcome.
 * Results are mostly compared as sets of occupied coordinates, so cell states matter only where a
 * test asks for them.
 */
#include "PatternIO.h"

#include "CFileException.h"
#include "CGzipInStream.h"
#include "CGzipOutStream.h"
#include "CMemoryStream.h"
#include "DocumentText.h"
#include "CenterLiveCells.h"
#include "GridCells.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Cells = std::set<std::pair<int, int>>;

// Walls count as occupied here, since anything but Empty is taken. The set drops the state, so a
// Newborn written and read back as another live state still compares equal.
Cells Occupied(const CCellGrid& grid)
{
    Cells cells;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (grid.GetCell(x, y) != Empty)
                cells.insert({ x, y });
    return cells;
}

// Each call yields one complete gzip member, so joining two results gives a valid two-member
// stream.
std::string Gzip(const std::string& text)
{
    CMemoryStream out;
    CGzipOutStream gz(out, "test");
    gz.Write(text.data(), text.size());
    // Finish has to come before Data: the last compressed bytes and the gzip trailer are written
    // only when the stream is ended.
    gz.Finish();
    return out.Data();
}

// The label becomes the test's name, so it must be unique in its suite and hold only letters,
// digits and underscores. A case that leaves out generation expects 0.
struct PlaceCase {
    const char* label;
    std::string text;
    int width;
    int height;
    Topology topology;
    std::string rule;
    Cells cells;
    int generation = 0;
};

class FinishPatternTest : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(FinishPatternTest, GivesSizeTopologyRuleAndPlace)
{
    const PlaceCase& c = GetParam();
    const LoadedPattern p = ReadPatternBytes(c.text, "p.rle");
    const CCellGrid& g = *p.pGrid;
    EXPECT_EQ(g.m_width, c.width);
    EXPECT_EQ(g.m_height, c.height);
    EXPECT_EQ(g.m_topology, c.topology);
    // The rule is rebuilt from the birth and survival tables, so any accepted notation is compared
    // in one form: 23/3 in the text must come out as B3/S23.
    EXPECT_EQ(RuleString(g.m_born, g.m_survive), c.rule);
    EXPECT_EQ(g.m_generation, c.generation);
    EXPECT_EQ(Occupied(g), c.cells);
}

const char kGlider[] = "bo$2bo$3o!\n";
// x and y are the top-left corner of the glider's 3 x 3 box, not a live cell: the corner itself is
// empty in this phase, and the first live cell is at x + 1.
Cells GliderAt(int x, int y)
{
    return { { x + 1, y }, { x + 2, y + 1 }, { x, y + 2 }, { x + 1, y + 2 }, { x + 2, y + 2 } };
}

// Without a grid suffix the pattern goes to the corner of a grid at least 16 x 16, and Pos is
// ignored though Gen is kept. With a bounded grid, Pos counts from the cell at width / 2, height /
// 2: Pos -10,-10 on 20 x 21 gives 10 - 10 = 0 both ways, and 0,0 on 17 x 17 gives 8,8. With no
// position the header's box is centred: 20 / 2 - 3 / 2 = 9, and for height 30, 15 - 1 = 14.
INSTANTIATE_TEST_SUITE_P(Placement, FinishPatternTest,
    ::testing::Values(PlaceCase { "NoSuffixTopLeft", std::string("x = 3, y = 3\n") + kGlider, 16, 16, Plain,
                          "B3/S23", GliderAt(0, 0) },
        PlaceCase { "NoSuffixPositionIgnored",
            std::string("#CXRLE Pos=40,40 Gen=9\nx = 3, y = 3\n") + kGlider, 16, 16, Plain, "B3/S23",
            GliderAt(0, 0), 9 },
        PlaceCase { "NoSuffixLargePattern", "x = 20, y = 18, rule = 23/3\no17$19bo!", 20, 18, Plain, "B3/S23",
            { { 0, 0 }, { 19, 17 } } },
        PlaceCase { "TorusCentredByTheHeader", std::string("x = 3, y = 3, rule = B3/S23:T20,20\n") + kGlider,
            20, 20, Torus, "B3/S23", GliderAt(9, 9) },
        PlaceCase { "TorusAtItsPosition",
            std::string("#CXRLE Pos=-10,-10\nx = 3, y = 3, rule = B3/S23:T20,21\n") + kGlider, 20, 21, Torus,
            "B3/S23", GliderAt(0, 0) },
        PlaceCase { "OddPlainAtItsPosition",
            std::string("#P 0 0\nx = 3, y = 3, rule = B36/S23:P17,17\n") + kGlider, 17, 17, Plain, "B36/S23",
            GliderAt(8, 8) },
        PlaceCase { "KleinStarOnHeight", std::string("x = 3, y = 3, rule = B3/S23:K20,30*\n") + kGlider, 20,
            30, KleinLR, "B3/S23", GliderAt(9, 14) },
        PlaceCase { "KleinStarOnWidth", std::string("x = 3, y = 3, rule = b3/s23:K20*,30\n") + kGlider, 20,
            30, KleinUD, "B3/S23", GliderAt(9, 14) },
        PlaceCase { "TopologyLine",
            std::string(
                "#C Tessarel topology=PILLERUD size=30,20\n#CXRLE Pos=-15,-10\nx = 3, y = 3, rule = B2/S\n")
                + kGlider,
            30, 20, PillerUD, "B2/S", GliderAt(0, 0) },
        PlaceCase { "BirthOnZero", "x = 1, y = 1, rule = B0/S8\no!", 16, 16, Plain, "B0/S8", { { 0, 0 } } }),
    [](const auto& info) { return std::string(info.param.label); });

// fault is only a fragment the message must contain: the rule as written when the rule is refused,
// or words about the grid when its suffix is.
struct RefuseCase {
    const char* label;
    std::string rule;
    std::string fault;
};

class FinishPatternRefusal : public ::testing::TestWithParam<RefuseCase> { };

TEST_P(FinishPatternRefusal, NamesTheRuleOrTheGrid)
{
    const RefuseCase& c = GetParam();
    try {
        ReadPatternBytes("#C\nx = 3, y = 1, rule = " + c.rule + "\n3o!", "p.rle");
        FAIL() << "read without error";
    } catch (const CPatternError& e) {
        EXPECT_EQ(e.m_nLine, 2) << e.what();
        EXPECT_NE(e.m_strFault.find(c.fault), std::string::npos) << e.what();
    }
}

// The first seven cases have a rule that is no plain B/S rule; the others keep B3/S23 and vary
// only the suffix, so the refusal must come from the grid. A Klein grid needs its star on exactly
// one side, which is why K20,20 fails.
INSTANTIATE_TEST_SUITE_P(Rules, FinishPatternRefusal,
    ::testing::Values(RefuseCase { "Generations", "B2/S/C3", "B2/S/C3" },
        RefuseCase { "GenerationsNumbers", "23/3/3", "23/3/3" },
        RefuseCase { "NonTotalistic", "B2a/S12", "B2a/S12" },
        RefuseCase { "LargerThanLife", "R2,C0,M1,S2..3,B3..3,NM", "R2,C0" },
        RefuseCase { "Hexagonal", "B2/S34H", "B2/S34H" }, RefuseCase { "VonNeumann", "B2/S3V", "B2/S3V" },
        RefuseCase { "Named", "LifeHistory", "LifeHistory" },
        RefuseCase { "ShiftedTorus", "B3/S23:T30+7,20", "shifted" },
        RefuseCase { "CrossSurface", "B3/S23:C20,20", "cross-surface" },
        RefuseCase { "Sphere", "B3/S23:S20", "sphere" },
        RefuseCase { "Strip", "B3/S23:T20,0", "unbounded strip" },
        RefuseCase { "TooSmall", "B3/S23:T8,8", "8 x 8" },
        RefuseCase { "TooLarge", "B3/S23:P40000,20", "40000 x 20" },
        RefuseCase { "KleinWithoutStar", "B3/S23:K20,20", "exactly one side" },
        RefuseCase { "UnknownKind", "B3/S23:Q20,20", "unknown kind" }),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FinishPattern, RefusesPatternsOutsideTheirGridAndHugeGenerations)
{
    // The origin of a 16-wide grid is column 8, so Pos 6 puts three cells in columns 14 to 16, one
    // past the last column, 15. The torus does not wrap them round. Pos 5 gives 13 to 15 and just
    // fits.
    EXPECT_THROW(
        ReadPatternBytes("#CXRLE Pos=6,0\nx = 3, y = 1, rule = B3/S23:T16,16\n3o!", "p.rle"), CPatternError);
    EXPECT_NO_THROW(ReadPatternBytes("#CXRLE Pos=5,0\nx = 3, y = 1, rule = B3/S23:T16,16\n3o!", "p.rle"));
    // 2147483648 is one more than a signed 32-bit integer can hold; it must be refused, not
    // wrapped to a negative generation.
    EXPECT_THROW(ReadPatternBytes("#CXRLE Gen=2147483648\nx = 1, y = 1\no!", "p.rle"), CPatternError);
}

// An empty format means the content is not recognised, which is a result of detection and not an
// exception.
struct DetectCase {
    const char* label;
    std::string head;
    std::string name;
    std::optional<PatternFormat> format;
};

class DetectTest : public ::testing::TestWithParam<DetectCase> { };

TEST_P(DetectTest, FindsTheFormatFromTheContent)
{
    EXPECT_EQ(DetectFormat(GetParam().head, GetParam().name), GetParam().format);
}

// Several names contradict their content on purpose, such as a document called a.rle, to show that
// content wins. For rows of dots and O under a .txt name, a '!' comment or a '*' makes them
// Plaintext, while O alone gives TextPicture. Comments alone still count as Rle, but empty input
// is nothing.
INSTANTIATE_TEST_SUITE_P(Formats, DetectTest,
    ::testing::Values(DetectCase { "Document", "Tessarel(Ver.4)\n16 16\n", "a.rle", PatternFormat::Document },
        DetectCase { "Life105", "#Life 1.05\n#P 0 0\n.*\n", "a.txt", PatternFormat::Life105 },
        DetectCase { "Life106", "#Life 1.06\n0 0\n", "a", PatternFormat::Life106 },
        DetectCase { "Macrocell", "[M2] (golly 3.3)\n#R B3/S23\n", "a.rle", PatternFormat::Macrocell },
        DetectCase { "Rle", "x = 3, y = 3\nbo$2bo$3o!", "a.tsl", PatternFormat::Rle },
        DetectCase { "RleAfterComments", "#N g\n#C c\n\nX=3,Y=3\n", "a", PatternFormat::Rle },
        DetectCase { "OnlyCommentsIsRle", "#N g\n#C c\n", "a", PatternFormat::Rle },
        DetectCase { "PlaintextByComment", "!Name: g\n.O.\n..O\nOOO\n", "a.txt", PatternFormat::Plaintext },
        DetectCase { "PlaintextByName", ".O.\n..O\n***\n", "A.CELLS.gz", PatternFormat::Plaintext },
        DetectCase { "PictureByName", ".O.\n..O\nOOO\n", "a.txt", PatternFormat::TextPicture },
        DetectCase { "PlaintextByStar", ".*.\n..*\n***\n", "a.txt", PatternFormat::Plaintext },
        DetectCase { "NothingKnown", "hello world\n", "a.rle", std::nullopt },
        DetectCase { "DamagedDocument", "Tessarel(Ver.3)\n16 16\n", "a.tsl", std::nullopt },
        DetectCase { "Empty", "", "a.rle", std::nullopt }),
    [](const auto& info) { return std::string(info.param.label); });

class PatternFileTest : public TempFolderTest { };

TEST_F(PatternFileTest, GzipIsFoundByItsBytesWhateverTheName)
{
    if (!GzipBuilt())
        GTEST_SKIP() << "built without zlib";
    // The T20,20 suffix with no position line centres the glider, hence the corner at 9,9 in the
    // checks below.
    const std::string rle = "#N g\nx = 3, y = 3, rule = B3/S23:T20,20\nbo$2bo$3o!\n";
    WriteText(Path("glider.txt"), Gzip(rle));
    const LoadedPattern p = ReadPatternFile(Path("glider.txt"));
    EXPECT_TRUE(p.bGzip);
    EXPECT_EQ(p.format, PatternFormat::Rle);
    EXPECT_EQ(p.info.name, "g");
    EXPECT_EQ(Occupied(*p.pGrid), GliderAt(9, 9));
    // Two members read as one; a cut-off one is an error naming the file.
    const std::string half = rle.substr(0, 20);
    // The cut after 20 characters falls inside the header's word "rule", so the two members must
    // be joined without a gap or the header would not parse.
    const LoadedPattern two = ReadPatternBytes(Gzip(half) + Gzip(rle.substr(20)), "two.gz");
    EXPECT_EQ(Occupied(*two.pGrid), GliderAt(9, 9));
    // Thirty bytes keep the gzip signature, so the data are still taken as gzip and fail for their
    // missing end, not as unknown text.
    const std::string cut = Gzip(rle).substr(0, 30);
    try {
        ReadPatternBytes(cut, "cut.rle.gz");
        FAIL();
    } catch (const CPatternError& e) {
        EXPECT_EQ(std::string(e.what()), "cut.rle.gz: the gzip data end too early (the file is cut off)");
    }
    std::string damaged = Gzip(rle);
    // Index 12 lies past the fixed ten-byte gzip header, and the length stays the same. Only the
    // exception type is checked, as the wording depends on where decoding notices the change.
    damaged[12] ^= 0x55;
    EXPECT_THROW(ReadPatternBytes(damaged, "bad.gz"), CPatternError);
}

TEST_F(PatternFileTest, WritesEachFormatByNameAndReadsItBack)
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(40, 30);
    grid->m_topology = Torus;
    grid->SetCell(3, 4, Newborn);
    // A wall is included because both formats under test must keep it; its exact state is checked
    // after reading, beyond mere occupancy.
    grid->SetCell(20, 25, Wall);
    grid->SetGeneration(5);
    for (const char* name : { "a.rle", "a.rle.gz", "a.tsl", "a.TSL.GZ" }) {
        SCOPED_TRACE(name);
        const auto format = SaveFormatFromName(name);
        // This must be an assertion that stops the test, because the optional is dereferenced
        // next.
        ASSERT_TRUE(format.has_value());
        // Skips just the compressed names when zlib is absent, so the plain ones are still tested.
        if (format->bGzip && !GzipBuilt())
            continue;
        WritePatternFile(Path(name), *grid, PatternInfo { "n", "", {} }, *format);
        const LoadedPattern back = ReadPatternFile(Path(name));
        EXPECT_EQ(back.format, format->format);
        EXPECT_EQ(back.bGzip, format->bGzip);
        EXPECT_EQ(back.pGrid->m_topology, Torus);
        EXPECT_EQ(back.pGrid->m_generation, 5);
        EXPECT_EQ(Occupied(*back.pGrid), (Cells { { 3, 4 }, { 20, 25 } }));
        EXPECT_EQ(back.pGrid->GetCell(20, 25), Wall);
    }
    EXPECT_EQ(SaveFormatFromName("a.cells"), (SaveFormat { PatternFormat::Plaintext, false }));
    EXPECT_EQ(SaveFormatFromName("a.mc.gz"), (SaveFormat { PatternFormat::Macrocell, true }));
    // A .txt name does not settle a format for saving, and .gz alone has no inner extension to
    // choose one by; both give no format.
    EXPECT_EQ(SaveFormatFromName("a.txt"), std::nullopt);
    EXPECT_EQ(SaveFormatFromName("a.gz"), std::nullopt);
}

// The other helpers' formats go through the same entry points: plaintext keeps only the live
// box, Macrocell also the bounded grid; what would be lost is said before.
TEST_F(PatternFileTest, PlaintextAndMacrocellByNameAndBack)
{
    CCellGrid grid;
    grid.Resize(40, 30);
    grid.m_topology = Torus;
    grid.SetCell(3, 4, Survivor);
    grid.SetCell(20, 25, Newborn);
    for (const char* name : { "a.mc", "a.mc.gz", "a.cells", "a.cells.gz" }) {
        SCOPED_TRACE(name);
        const auto format = SaveFormatFromName(name);
        ASSERT_TRUE(format.has_value());
        if (format->bGzip && !GzipBuilt())
            continue;
        WritePatternFile(Path(name), grid, PatternInfo { "n", "", {} }, *format);
        const LoadedPattern back = ReadPatternFile(Path(name));
        EXPECT_EQ(back.format, format->format);
        EXPECT_EQ(back.bGzip, format->bGzip);
        EXPECT_EQ(back.info.name, "n");
        if (format->format == PatternFormat::Macrocell) {
            EXPECT_EQ(back.pGrid->m_topology, Torus);
            EXPECT_EQ(Occupied(*back.pGrid), (Cells { { 3, 4 }, { 20, 25 } }));
        } else {
            EXPECT_EQ(back.pGrid->m_topology, Plain);
            // Plaintext stores no position, so the live box from 3,4 to 20,25 moves to the corner:
            // the far cell becomes 20 - 3 = 17, 25 - 4 = 21.
            EXPECT_EQ(Occupied(*back.pGrid), (Cells { { 0, 0 }, { 17, 21 } }));
        }
    }
    EXPECT_EQ(FormatLoss(grid, PatternFormat::Rle), "");
    EXPECT_EQ(FormatLoss(grid, PatternFormat::Macrocell), "");
    EXPECT_NE(FormatLoss(grid, PatternFormat::Plaintext).find("topology"), std::string::npos);
    // The wall is added only after the earlier checks, so the same grid goes from no loss to some
    // loss in Macrocell, and the wall alone is the cause.
    grid.SetCell(5, 5, Wall);
    EXPECT_NE(FormatLoss(grid, PatternFormat::Macrocell), "");
    EXPECT_EQ(FormatLoss(grid, PatternFormat::Rle), "") << "the five-state form keeps walls";
}

TEST(PatternBytes, LifeAndPlaintextFromTheClipboard)
{
    // Life 1.06 lists absolute coordinates, negative ones included. With no bounded grid given,
    // the box's corner at -1,-1 is moved to 0,0.
    const LoadedPattern life = ReadPatternBytes("#Life 1.06\n-1 -1\n0 -1\n1 -1\n", "the clipboard");
    EXPECT_EQ(life.format, PatternFormat::Life106);
    EXPECT_EQ(Occupied(*life.pGrid), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 } }));
    const LoadedPattern cells = ReadPatternBytes("!Name: blinker\nOOO\n", "the clipboard");
    EXPECT_EQ(cells.format, PatternFormat::Plaintext);
    EXPECT_EQ(cells.info.name, "blinker");
    EXPECT_EQ(Occupied(*cells.pGrid), (Cells { { 0, 0 }, { 1, 0 }, { 2, 0 } }));
    try {
        ReadPatternBytes("#Life 1.06\n0 x\n", "the clipboard");
        FAIL();
    } catch (const CPatternError& e) {
        // The second argument need not be a path: it is the name errors report, so clipboard text
        // can be named in words.
        EXPECT_EQ(e.m_strFile, "the clipboard");
        EXPECT_EQ(e.m_nLine, 2);
    }
}

TEST_F(PatternFileTest, UnknownContentIsRefusedButADotTslStaysTolerant)
{
    // DetectFormat gives nothing for a Ver.3 heading, so the file name decides: the same text is
    // refused as .rle and loaded as a Document as .tsl.
    const std::string damaged = "Tessarel(Ver.3)\n20 18\nTORUS\n000100000\n001100000\n0\nB5\n";
    WriteText(Path("old.rle"), damaged);
    try {
        ReadPatternFile(Path("old.rle"));
        FAIL();
    } catch (const CPatternError& e) {
        EXPECT_EQ(e.m_strFile, Path("old.rle"));
        EXPECT_NE(e.m_strFault.find("not a pattern file"), std::string::npos);
    }
    WriteText(Path("old.tsl"), damaged);
    const LoadedPattern p = ReadPatternFile(Path("old.tsl"));
    EXPECT_EQ(p.format, PatternFormat::Document);
    EXPECT_EQ(p.pGrid->m_width, 20);
    EXPECT_EQ(p.pGrid->m_topology, Torus);
    WriteText(Path("empty.cells"), "");
    EXPECT_THROW(ReadPatternFile(Path("empty.cells")), CPatternError);
    // A file that cannot be opened raises the file exception, while an empty one that opens raises
    // a pattern error, so callers have both to handle.
    EXPECT_THROW(ReadPatternFile(Path("missing.rle")), CFileException);
}

TEST(PatternBytes, ClipboardTextIsRleAndReadsBack)
{
    CCellGrid grid;
    grid.SetCell(10, 10, Survivor);
    grid.SetCell(11, 10, Newborn);
    const std::string text = WritePatternBytes(grid, {}, PatternFormat::Rle);
    // Both live states are written as 'o'. The position is relative to the centre of the default
    // 64 x 64 grid: 10 - 32 = -22, and reading adds the 32 back.
    EXPECT_EQ(text, "#CXRLE Pos=-22,-22\nx = 2, y = 1, rule = B3/S23:P64,64\n2o!\n");
    const LoadedPattern back = ReadPatternBytes(text, "the clipboard");
    EXPECT_EQ(Occupied(*back.pGrid), (Cells { { 10, 10 }, { 11, 10 } }));
}

TEST(GridCells, CountsBoxesAndCentres)
{
    CCellGrid grid;
    grid.Resize(20, 16);
    EXPECT_EQ(OccupiedRect(grid), std::nullopt);
    CenterLiveCells(grid); // nothing lives: nothing moves, nothing fails
    grid.SetCell(1, 1, Wall);
    grid.SetCell(2, 3, Newborn);
    grid.SetCell(4, 3, WallLife);
    const CellCounts counts = CountCells(grid);
    EXPECT_EQ(counts.live, 2);
    // Only the cell in state Wall is left out of the count. The WallLife cell is both live and
    // non-wall, so the density is 2 / 319.
    EXPECT_EQ(counts.nonWall, 20 * 16 - 1);
    EXPECT_TRUE(counts.walls);
    EXPECT_DOUBLE_EQ(LiveDensity(grid), 2.0 / (20 * 16 - 1));
    // The rectangle holds left, top, right and bottom, with the last two inclusive. The wall at
    // 1,1 stretches it beyond the live cells.
    EXPECT_EQ(OccupiedRect(grid), (CellRect { 1, 1, 4, 3 }));
    CenterLiveCells(grid);
    // The live box (2,3)-(4,3), 3 x 1, goes to columns 8..10 and row 7.
    EXPECT_EQ(LiveRect(grid), (CellRect { 8, 7, 10, 7 }));
    // The shift is worked out from the live cells but moves walls too: the live corner goes from
    // 2,3 to 8,7, a step of 6,4, which takes the wall from 1,1 to 7,5.
    EXPECT_EQ(grid.GetCell(7, 5), Wall);
}

} // namespace
