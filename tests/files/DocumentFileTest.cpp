/*
 * Saves grids to files in a temporary folder and loads them back by path. Besides the round trip,
 * it checks what a failure leaves behind: a failed load must not alter the grid, and a failed save
 * must not alter the file.
 */
#include "CFileException.h"
#include "GridText.h"
#include "RandomGrid.h"
#include "TempFolder.h"

#include <csignal>
#include <sys/resource.h>

namespace {

class DocumentFileTest : public TempFolderTest { };

TEST_F(DocumentFileTest, SaveAndLoadByPath)
{
    std::mt19937 rng(5);
    auto original = MakeRandomGrid(rng);
    // The document does not carry the density, so a random value could not come back from the
    // file.
    original->m_density = 0.0;
    SaveDocument(Path("a.tsl"), *original);
    EXPECT_EQ(ReadText(Path("a.tsl")), WriteToString(*original));
    CCellGrid loaded;
    LoadDocument(Path("a.tsl"), loaded);
    EXPECT_EQ(GridDifference(*original, loaded), "");
}

TEST_F(DocumentFileTest, LoadingAMissingFileNamesItAndChangesNothing)
{
    CCellGrid grid;
    // A cell is set so that a load which cleared the grid before failing would show.
    grid.SetCell(3, 3, Newborn);
    const std::string before = WriteToString(grid);
    try {
        LoadDocument(Path("missing.tsl"), grid);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(
            std::string(e.what()), "cannot open " + Path("missing.tsl") + ": No such file or directory");
    }
    EXPECT_EQ(WriteToString(grid), before);
}

// The disk fills up (a file size limit) in the middle of a save: the old document survives.
TEST_F(DocumentFileTest, FailingSaveKeepsTheOldFile)
{
    CCellGrid small;
    SaveDocument(Path("doc.tsl"), small);
    const std::string old = ReadText(Path("doc.tsl"));

    std::mt19937 rng(9);
    auto big = MakeRandomGrid(rng, ShapeParams(300, 300));
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with "File too large"
    // instead.
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Only the soft limit drops; with the hard limit unchanged, the process may raise it again.
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Kept for checking after the limit is lifted, so that test output to a file is not cut short
    // as well.
    std::string message;
    try {
        SaveDocument(Path("doc.tsl"), *big);
    } catch (const CFileException& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(message, "cannot write " + Path("doc.tsl") + ": File too large");
    EXPECT_EQ(ReadText(Path("doc.tsl")), old);
    // No partly written second file may stay in the folder.
    EXPECT_EQ(Entries(), std::set<std::string> { "doc.tsl" });
}

} // namespace
