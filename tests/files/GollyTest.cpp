// The bounded grids against bgolly, an independent program (Debian's golly package): a glider
// file read here and there, run the same number of generations on :T, :P and both :K forms,
// gives the same cells. bgolly writes no position: a block in the grid's top-left corner pins
// its result's box to the grid's corner, so results are compared while the block's row and column
// still hold a live cell.
#include "PatternIO.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char kBgolly[] = "/usr/bin/bgolly";

class GollyTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kBgolly))
            GTEST_SKIP() << "bgolly is missing (Debian package golly): the comparison with it is skipped";
    }

    // Runs bgolly for the generations; false when it failed.
    bool Golly(const std::string& in, int generations, const std::string& out) const
    {
        const std::string command = std::string(kBgolly) + " -a QuickLife -q -q -m "
            + std::to_string(generations) + " -o '" + out + "' '" + in + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Compares the generations 0, 3, .. 78; returns how many were compared.
    int CompareRuns(const std::string& rle)
    {
        const std::string in = Path("in.rle");
        WriteText(in, rle);
        const LoadedPattern start = ReadPatternFile(in);
        const int w = start.pGrid->m_width;
        const int h = start.pGrid->m_height;
        const std::string corner
            = "#CXRLE Pos=" + std::to_string(-(w / 2)) + "," + std::to_string(-(h / 2)) + "\n";
        int compared = 0;
        for (int n = 0; n <= 80; n += 3) {
            auto ours = start.pGrid->Clone();
            ours->Evolve(n);
            bool row0 = false, column0 = false;
            for (int i = 0; i < std::max(w, h); ++i) {
                row0 |= i < w && IsLive(ours->GetCell(i, 0));
                column0 |= i < h && IsLive(ours->GetCell(0, i));
            }
            if (!row0 || !column0)
                continue;
            const std::string out = Path("out.rle");
            if (!Golly(in, n, out)) {
                ADD_FAILURE() << "bgolly failed on\n" << rle;
                return compared;
            }
            const std::string text = ReadText(out);
            const LoadedPattern theirs = ReadPatternBytes(corner + text, "bgolly's out.rle");
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    if (IsLive(ours->GetCell(x, y)) != IsLive(theirs.pGrid->GetCell(x, y))) {
                        ADD_FAILURE() << "generation " << n << ": cell (" << x << ", " << y << ") differs\n"
                                      << text;
                        return compared;
                    }
            EXPECT_EQ(theirs.pGrid->m_topology, ours->m_topology);
            ++compared;
        }
        return compared;
    }
};

const char kGlider[] = "bo$2bo$3o!\n";

// A block at the grid's top-left corner and a glider heading for the far edges, as a box of the
// grid's size (placed by centring) or as a box from the block on (placed by its position).
std::string BlockAndGlider(int w, int h, const std::string& suffix, bool positioned)
{
    const std::string cells = "2o$2o$" + std::to_string(w / 2 - 2) + "$" + std::to_string(w / 2) + "bo$"
        + std::to_string(w / 2 + 1) + "bo$" + std::to_string(w / 2 - 1) + "b3o!\n";
    if (!positioned)
        return "x = " + std::to_string(w) + ", y = " + std::to_string(h) + ", rule = B3/S23" + suffix + "\n"
            + cells;
    return "#CXRLE Pos=" + std::to_string(-(w / 2)) + "," + std::to_string(-(h / 2))
        + "\nx = " + std::to_string(w / 2 + 2) + ", y = " + std::to_string(w / 2 + 3) + ", rule = B3/S23"
        + suffix + "\n" + cells;
}

TEST_F(GollyTest, BoundedGridsRunAsInBgolly)
{
    const struct {
        int w, h;
        char kind;
        const char* stars;
    } grids[] = { { 20, 20, 'T', "" }, { 21, 24, 'T', "" }, { 20, 22, 'P', "" }, { 23, 20, 'P', "" },
        { 20, 20, 'K', "h" }, { 20, 20, 'K', "w" }, { 19, 24, 'K', "h" }, { 24, 19, 'K', "w" } };
    for (const auto& g : grids) {
        const std::string suffix = std::string(":") + g.kind + std::to_string(g.w)
            + (g.stars[0] == 'w' ? "*" : "") + "," + std::to_string(g.h) + (g.stars[0] == 'h' ? "*" : "");
        for (bool positioned : { false, true }) {
            SCOPED_TRACE(suffix + (positioned ? " at its position" : " centred"));
            EXPECT_GE(CompareRuns(BlockAndGlider(g.w, g.h, suffix, positioned)), 10);
        }
    }
}

TEST_F(GollyTest, WhatWeWriteBgollyReadsInTheSamePlace)
{
    CCellGrid grid;
    grid.Resize(24, 20);
    grid.m_topology = KleinUD;
    for (auto [x, y] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 16, 2 }, { 17, 3 }, { 15, 4 },
             { 16, 4 }, { 17, 4 } })
        grid.SetCell(x, y, Newborn);
    WritePatternFile(Path("ours.rle"), grid, {}, SaveFormat { PatternFormat::Rle, false });
    EXPECT_GE(CompareRuns(ReadText(Path("ours.rle"))), 10);
}

} // namespace
