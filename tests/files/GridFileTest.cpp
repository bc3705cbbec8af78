// OpenGridFile and SaveGridFile: what a failed open leaves in the grid on either side of the copy
// limit, and the round trip through both.
#include "GridFile.h"
#include "CFileException.h"
#include "CPartialReadError.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GridFileTest : public TempFolderTest { };

// Up to the limit a grid is read through a copy; past it, in place.
std::unique_ptr<CCellGrid> MakeGrid(bool bLarge)
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(bLarge ? 4097 : 4096, 4096);
    grid->SetCell(7, 9, Wall);
    grid->m_generation = 4;
    return grid;
}

TEST_F(GridFileTest, SavedGridOpensOnEitherSideOfTheCopyLimit)
{
    CCellGrid saved;
    saved.Resize(30, 20);
    saved.m_topology = Torus;
    saved.m_generation = 11;
    saved.SetCell(29, 19, WallLife);
    SaveGridFile(Path("a.tsl"), saved);
    for (bool bLarge : { false, true }) {
        SCOPED_TRACE(bLarge ? "in place" : "through a copy");
        auto grid = MakeGrid(bLarge);
        grid->m_density = 0.25;
        const CCellGrid* before = grid.get();
        OpenGridFile(Path("a.tsl"), grid);
        EXPECT_EQ(grid.get() == before, bLarge);
        EXPECT_EQ(grid->m_width, 30);
        EXPECT_EQ(grid->m_topology, Torus);
        EXPECT_EQ(grid->m_generation, 11);
        EXPECT_EQ(grid->GetCell(29, 19), WallLife);
        EXPECT_EQ(grid->GetCell(7, 9), Empty);
        EXPECT_EQ(grid->m_density, 0.25); // reading keeps the density
    }
}

TEST_F(GridFileTest, FailedOpenSaysWhetherTheGridWasChanged)
{
    const struct {
        bool bLarge;
        bool bFolder; // a folder opens but cannot be read; else the file is missing
        bool bPartial;
    } cases[] = {
        { false, false, false },
        { false, true, false },
        { true, false, false }, // nothing read yet
        { true, true, false }, // a folder fails its first read, before the format is known
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "large " << c.bLarge << ", folder " << c.bFolder);
        auto grid = MakeGrid(c.bLarge);
        const CCellGrid* before = grid.get();
        const std::string path = c.bFolder ? Path("") : Path("missing.tsl");
        bool bPartial = false;
        try {
            OpenGridFile(path, grid);
            ADD_FAILURE() << "no exception";
        } catch (const CPartialReadError& e) {
            bPartial = true;
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        } catch (const CFileException& e) {
            EXPECT_EQ(e.Path(), path);
        }
        EXPECT_EQ(bPartial, c.bPartial);
        EXPECT_EQ(grid.get(), before);
        if (!c.bPartial) {
            EXPECT_EQ(grid->m_width, c.bLarge ? 4097 : 4096);
            EXPECT_EQ(grid->GetCell(7, 9), Wall);
            EXPECT_EQ(grid->m_generation, 4);
        }
    }
}

TEST_F(GridFileTest, FailedSaveNamesTheFile)
{
    CCellGrid grid;
    const std::string path = Path("no/such/folder.tsl");
    try {
        SaveGridFile(path, grid);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

} // namespace
