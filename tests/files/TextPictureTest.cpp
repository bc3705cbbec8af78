#include "TextPicture.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "GridText.h"
#include "RandomGrid.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Cells = std::set<std::pair<int, int>>;

const char kGlider[] = ".O.\n..O\nOOO\n";

// A grid of the given size with the given live cells (Survivor), everything else Empty.
std::unique_ptr<CCellGrid> GridWith(int width, int height, const Cells& live, CellState state = Survivor)
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(width, height);
    for (const auto& [x, y] : live)
        grid->SetCell(x, y, state);
    return grid;
}

Cells LiveCells(const CCellGrid& grid)
{
    Cells cells;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            if (grid.GetCell(x, y) != Empty) {
                EXPECT_EQ(grid.GetCell(x, y), Newborn) << "import makes only Newborn cells";
                cells.insert({ x, y });
            }
    return cells;
}

std::string Export(const CCellGrid& grid, bool cut, std::string_view life = "O", std::string_view space = ".")
{
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store);
    const auto rect = cut ? LiveRect(grid) : std::optional(WholeRect(grid));
    EXPECT_TRUE(rect.has_value());
    ExportPicture(ar, grid, *rect, life, space);
    ar.Close();
    return stream.Data();
}

const Cells kGliderCells { { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };

TEST(ExportPicture, WholeEmptyGrid)
{
    auto grid = GridWith(16, 16, {});
    const std::string text = Export(*grid, false);
    EXPECT_EQ(text.size(), 272u);
    EXPECT_EQ(text, [] {
        std::string s;
        for (int i = 0; i < 16; ++i)
            s += std::string(16, '.') + "\n";
        return s;
    }());
}

TEST(ExportPicture, CutMarginGlider)
{
    Cells moved;
    for (const auto& [x, y] : kGliderCells)
        moved.insert({ x + 30, y + 20 });
    auto grid = GridWith(64, 64, moved);
    EXPECT_EQ(LiveRect(*grid), (CellRect { 30, 20, 32, 22 }));
    EXPECT_EQ(Export(*grid, true), kGlider);
}

TEST(ExportPicture, SingleCellAndStates)
{
    auto grid = GridWith(16, 16, { { 5, 7 } }, WallLife);
    EXPECT_EQ(Export(*grid, true), "O\n");
    grid->SetCell(6, 7, Wall);
    grid->SetCell(7, 7, Newborn);
    EXPECT_EQ(Export(*grid, true, "##", ""), "####\n") << "a wall is space, wall life is life";
    EXPECT_EQ(Export(*grid, true, "", "-"), "-\n");
}

TEST(ExportPicture, NoLiveCellIsNoData)
{
    auto grid = GridWith(16, 16, { { 1, 1 } }, Wall);
    EXPECT_FALSE(LiveRect(*grid).has_value());
}

struct ImportCase {
    const char* name;
    std::string text;
    std::string life;
    int lr;
    int tb;
    int width;
    int height;
    Cells live;
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

class ImportPictureTest : public ::testing::TestWithParam<ImportCase> { };

TEST_P(ImportPictureTest, SizesAndPlaces)
{
    const ImportCase& c = GetParam();
    auto grid = GridWith(40, 40, { { 3, 3 }, { 39, 39 } });
    grid->m_topology = Torus;
    grid->SetGeneration(9);
    ImportPicture(c.text, *grid, c.lr, c.tb, c.life);
    EXPECT_EQ(grid->m_width, c.width);
    EXPECT_EQ(grid->m_height, c.height);
    EXPECT_EQ(LiveCells(*grid), c.live);
    EXPECT_EQ(grid->m_generation, 0);
    EXPECT_EQ(grid->m_topology, Torus);
}

Cells Shift(const Cells& cells, int dx, int dy)
{
    Cells out;
    for (const auto& [x, y] : cells)
        out.insert({ x + dx, y + dy });
    return out;
}

// Sixteen chunks of a two-character string, the given one at chunk x, ".." elsewhere.
std::string Row16(const std::string& chunk, int x)
{
    std::string row;
    for (int i = 0; i < 16; ++i)
        row += i == x ? chunk : "..";
    return row;
}

const ImportCase kImportCases[] = {
    { "GliderMargins10", kGlider, "O", 10, 10, 23, 24, Shift(kGliderCells, 10, 10) },
    { "GliderMargins0", kGlider, "O", 0, 0, 16, 16, kGliderCells },
    { "UnequalMargins", kGlider, "O", 20, 7, 43, 18, Shift(kGliderCells, 20, 7) },
    // Each carriage return is one more chunk: an Empty cell that counts in the width.
    { "CrLf", ".O.\r\n..O\r\nOOO\r\n", "O", 10, 10, 24, 24, Shift(kGliderCells, 10, 10) },
    { "TwoCharacterLife", "OOOOO\n..OO.OO\n", "OO", 10, 0, 23, 16, { { 10, 0 }, { 11, 0 }, { 11, 1 } } },
    { "CaseMatters", "oOo\n", "O", 0, 0, 16, 16, { { 1, 0 } } },
    { "LastLineWithoutFeed", "O\nOO", "O", 0, 0, 16, 16, { { 0, 0 }, { 0, 1 }, { 1, 1 } } },
    // A last line longer than the grid is wide goes on in the next row.
    { "LongLastLineWraps", "O\n" + std::string(20, 'O'), "O", 0, 0, 16, 16,
        [] {
            Cells c { { 0, 0 } };
            for (int x = 0; x < 16; ++x)
                c.insert({ x, 1 });
            for (int x = 0; x < 4; ++x)
                c.insert({ x, 2 });
            return c;
        }() },
    { "NegativeMargins", kGlider, "O", -1, -1, 16, 16, { { 1, 0 }, { 0, 1 }, { 1, 1 } } },
    // The grid is 30 - 10 = 20 wide, so each 30-chunk line takes two rows; the O ending the second
    // line is chunk 9 of row 3, at (9 - 5, 3 - 2).
    { "NegativeMarginsShrink", std::string(30, 'O') + "\n" + std::string(29, '.') + "O\n", "O", -5, -2, 20,
        16, { { 4, 1 } } },
    // A row that fills the grid ends its line when less than a chunk is left before the line
    // feed: the CR of a CRLF line, an odd character with a two-character life string.
    { "FullRowsCrLfTwoCharacterLife",
        Row16("OO", 0) + "\r\n" + Row16("OO", 1) + "\r\n" + Row16("OO", 15) + "\r\n", "OO", 0, 0, 16, 16,
        { { 0, 0 }, { 1, 1 }, { 15, 2 } } },
    { "FullRowsOddLeftover", Row16("OO", 3) + "O\n" + Row16("OO", 4) + "x\n", "OO", 0, 0, 16, 16,
        { { 3, 0 }, { 4, 1 } } },
    // A whole chunk left over, even with a CR after it, goes on in the next row.
    { "WholeChunkLeftOverWraps", Row16("..", 0) + "..OO\r\n" + Row16("OO", 2) + "\r\n", "OO", -1, 0, 16, 16,
        { { 0, 1 }, { 1, 2 } } },
    { "EmptyText", "", "O", 10, 10, 20, 21, {} },
    { "OnlyLineFeeds", "\n\n\n", "O", 0, 10, 16, 24, {} },
};

INSTANTIATE_TEST_SUITE_P(Cases, ImportPictureTest, ::testing::ValuesIn(kImportCases),
    [](const auto& info) { return std::string(info.param.name); });

// A whole grid exported and imported with margins 0 comes back in place, one row higher, with
// one- and two-character life strings and with the line ends turned into CRLF (a CR is one more
// chunk of a one-character string, an empty column on the right, and less than a chunk of a
// two-character one).
TEST(ImportPicture, WholeGridRoundTripKeepsRows)
{
    std::mt19937 rng(3);
    for (const auto& [w, h] : { std::pair { 16, 16 }, std::pair { 37, 21 }, std::pair { 100, 60 } }) {
        auto grid = MakeRandomGrid(rng, ShapeParams(w, h));
        for (const auto& [life, space] : { std::pair { "O", "." }, std::pair { "OO", ".." } }) {
            for (const bool crlf : { false, true }) {
                SCOPED_TRACE(
                    std::to_string(w) + "x" + std::to_string(h) + " " + life + (crlf ? " CRLF" : ""));
                std::string text;
                for (char c : Export(*grid, false, life, space)) {
                    if (c == '\n' && crlf)
                        text += '\r';
                    text += c;
                }
                CCellGrid back;
                ImportPicture(text, back, 0, 0, life);
                ASSERT_EQ(back.m_width, w + (crlf && std::string(life).size() == 1));
                ASSERT_EQ(back.m_height, h + 1);
                for (int x = 0; x < back.m_width; ++x)
                    for (int y = 0; y <= h; ++y)
                        ASSERT_EQ(back.GetCell(x, y),
                            x < w && y < h && IsLive(grid->GetCell(x, y)) ? Newborn : Empty)
                            << x << "," << y;
            }
        }
    }
}

TEST(ImportPicture, EmptyLifeIsRefusedBeforeAnyChange)
{
    auto grid = GridWith(40, 40, { { 3, 3 } });
    EXPECT_THROW(ImportPicture(kGlider, *grid, 0, 0, ""), std::invalid_argument);
    EXPECT_EQ(grid->m_width, 40);
    EXPECT_EQ(grid->GetCell(3, 3), Survivor);
}

TEST(ImportPicture, HugeMarginsClampAndPlaceNothingOutside)
{
    CCellGrid grid;
    ImportPicture(kGlider, grid, 2000000000, -2000000000, "O");
    EXPECT_EQ(grid.m_width, 32000);
    EXPECT_EQ(grid.m_height, 16);
    EXPECT_EQ(LiveCells(grid), Cells {});
}

class PictureFileTest : public TempFolderTest { };

TEST_F(PictureFileTest, ExportAndImportByPath)
{
    auto grid = GridWith(64, 64, Shift(kGliderCells, 5, 6));
    ASSERT_EQ(ExportPictureFile(Path("g.txt"), *grid, true, "O", "."), ExportResult::Done);
    EXPECT_EQ(ReadText(Path("g.txt")), kGlider);
    CCellGrid back;
    ImportPictureFile(Path("g.txt"), back, 10, 10, "O");
    EXPECT_EQ(back.m_width, 23);
    EXPECT_EQ(LiveCells(back), Shift(kGliderCells, 10, 10));
    EXPECT_EQ(Entries(), std::set<std::string> { "g.txt" });
}

// What can be read only once (a pipe, a FIFO) is read once, into a temporary copy that both
// passes read; the copy has no name, so nothing is left.
TEST_F(PictureFileTest, ImportFromPipeAndFifo)
{
    for (const bool fifo : { false, true }) {
        SCOPED_TRACE(fifo ? "FIFO" : "pipe");
        std::string path;
        int ends[2] = { -1, -1 };
        if (fifo) {
            path = Path("ff");
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::pipe(ends), 0);
            path = "/dev/fd/" + std::to_string(ends[0]);
        }
        std::thread writer([&] {
            const int fd = fifo ? ::open(path.c_str(), O_WRONLY) : ends[1];
            ASSERT_EQ(::write(fd, kGlider, sizeof kGlider - 1), ssize_t(sizeof kGlider - 1));
            ::close(fd);
        });
        CCellGrid grid;
        ImportPictureFile(path, grid, 10, 10, "O");
        writer.join();
        if (!fifo)
            ::close(ends[0]);
        EXPECT_EQ(grid.m_width, 23);
        EXPECT_EQ(grid.m_height, 24);
        EXPECT_EQ(LiveCells(grid), Shift(kGliderCells, 10, 10));
    }
    EXPECT_EQ(Entries(), std::set<std::string> { "ff" });
}

TEST_F(PictureFileTest, ImportFromAStreamReadOnce)
{
    // Far more than a buffer, so the copy is written and read in many blocks.
    std::string text;
    for (int y = 0; y < 3000; ++y)
        text += std::string(y % 40, '.') + "O\n";
    CMemoryStream in(text);
    CCellGrid grid, expected;
    ImportPictureStream(in, "standard input", grid, 1, 2, "O");
    ImportPicture(text, expected, 1, 2, "O");
    EXPECT_EQ(grid.m_width, 42);
    EXPECT_EQ(grid.m_height, 3005);
    EXPECT_EQ(LiveCells(grid), LiveCells(expected));
    EXPECT_EQ(LiveCells(grid).size(), 3000u);
}

TEST_F(PictureFileTest, NoDataTouchesNoFile)
{
    WriteText(Path("keep.txt"), "old");
    auto grid = GridWith(16, 16, {});
    EXPECT_EQ(ExportPictureFile(Path("keep.txt"), *grid, true, "O", "."), ExportResult::NoData);
    EXPECT_EQ(ExportPictureFile(Path("new.txt"), *grid, true, "O", "."), ExportResult::NoData);
    EXPECT_EQ(ReadText(Path("keep.txt")), "old");
    EXPECT_EQ(Entries(), std::set<std::string> { "keep.txt" });
}

TEST_F(PictureFileTest, UnreadableFileLeavesGridAsItWas)
{
    auto grid = GridWith(40, 40, { { 3, 3 } });
    EXPECT_THROW(ImportPictureFile(Path("missing.txt"), *grid, 10, 10, "O"), CFileException);
    EXPECT_EQ(grid->m_width, 40);
    EXPECT_EQ(grid->GetCell(3, 3), Survivor);
}

TEST_F(PictureFileTest, ExportIntoMissingFolderFails)
{
    auto grid = GridWith(16, 16, { { 1, 1 } });
    EXPECT_THROW(ExportPictureFile(Path("nope/g.txt"), *grid, false, "O", "."), CFileException);
}

} // namespace
