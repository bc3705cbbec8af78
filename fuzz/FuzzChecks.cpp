/*
 * Turns broken expectations into an abort and supplies the round-trip helpers the fuzz targets
 * build on. Grids and patterns go through in-memory archives, so text and buffer size are the only
 * inputs that vary. The comparison helpers check shapes first, because the cell loops after them
 * index both grids with one set of bounds. ReadThroughBothBuffers ties the pattern half together:
 * it reads twice, checks the first result, then compares the two.
 */
#include "FuzzChecks.h"

#include "CArchive.h"
#include "CCellGrid.h"
#include "CMemoryStream.h"
#include "DocumentFile.h"
#include "PatternFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// Unlike assert, this still fires in builds that define NDEBUG.
void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

void CheckInvariants(const CCellGrid& grid)
{
    const int w = grid.m_width;
    const int h = grid.m_height;
    Require(w >= CCellGrid::kMinSize && w <= CCellGrid::kMaxSize, "width within 16..32000");
    Require(h >= CCellGrid::kMinSize && h <= CCellGrid::kMaxSize, "height within 16..32000");
    // Must hold before the column scan below, which reads h cells from each of w columns.
    Require(grid.Cells().Width() == w && grid.Cells().Height() == h, "cell buffer has the grid's shape");
    Require(grid.Work().Width() == w && grid.Work().Height() == h, "work buffer has the grid's shape");
    Require(grid.m_topology >= 0 && grid.m_topology < kTopologyCount, "topology within 0..7");
    for (int i = 0; i < 9; ++i) {
        Require(grid.m_born[i] <= 1, "Born flags are 0 or 1");
        Require(grid.m_survive[i] <= 1, "Survive flags are 0 or 1");
    }
    for (int x = 0; x < w; ++x) {
        const std::uint8_t* column = grid.Column(x);
        const bool valid
            = std::all_of(column, column + h, [](std::uint8_t c) { return c < kCellStateCount; });
        Require(valid, "only the five states in the grid");
    }
}

// The work buffers are not compared, so grids that differ only there count as the same.
void CheckSameGrid(const CCellGrid& a, const CCellGrid& b, const char* what)
{
    Require(a.m_width == b.m_width && a.m_height == b.m_height, what);
    Require(a.m_topology == b.m_topology, what);
    Require(a.m_generation == b.m_generation, what);
    Require(std::memcmp(a.m_born, b.m_born, sizeof a.m_born) == 0, what);
    Require(std::memcmp(a.m_survive, b.m_survive, sizeof a.m_survive) == 0, what);
    // Each column is h contiguous bytes, so one memcmp covers it; the size check above keeps the
    // read inside b.
    for (int x = 0; x < a.m_width; ++x)
        Require(std::memcmp(a.Column(x), b.Column(x), static_cast<std::size_t>(a.m_height)) == 0, what);
}

std::int64_t ClampedCells(std::int64_t width, std::int64_t height)
{
    // Clamping comes before multiplying, so the product is at most 32000 * 32000 = 1024000000
    // whatever the input. For example, 5 x 100000 gives 16 * 32000 = 512000.
    const auto clamp = [](std::int64_t v) {
        return std::clamp<std::int64_t>(v, CCellGrid::kMinSize, CCellGrid::kMaxSize);
    };
    return clamp(width) * clamp(height);
}

std::string WriteDocument(const CCellGrid& grid, int bufferSize)
{
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store, bufferSize);
    WriteGrid(ar, grid);
    // Close has to come before Data() is taken, since the archive may still hold buffered text.
    ar.Close();
    return stream.Data();
}

void ReadDocument(const std::string& text, CCellGrid& grid, int bufferSize)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load, bufferSize);
    ReadGrid(ar, grid);
    ar.Close();
}

int SmallBufferSize(std::size_t inputSize)
{
    // Gives 16 to 38: an input of 100 bytes gets 16 + 8 = 24. It depends on the length alone, so a
    // replayed input gets the same buffer.
    return 16 + static_cast<int>(inputSize % 23); // the archive's smallest buffer is 16 bytes
}

void CheckReadPattern(const ReadPattern& p)
{
    Require(p.pGrid != nullptr, "a read pattern has a grid");
    const CCellGrid& grid = *p.pGrid;
    CheckInvariants(grid);
    Require(p.width >= 0 && p.height >= 0 && (p.width == 0) == (p.height == 0),
        "the box is empty or has both sides");
    // A 3 x 40 box, for example, must come in a 16 x 40 grid.
    Require(grid.m_width == std::max<std::int64_t>(p.width, CCellGrid::kMinSize)
            && grid.m_height == std::max<std::int64_t>(p.height, CCellGrid::kMinSize),
        "the pattern's grid is its box, at least 16 x 16");
    bool left = false, right = false, top = false, bottom = false;
    for (int x = 0; x < grid.m_width; ++x) {
        for (int y = 0; y < grid.m_height; ++y) {
            const CellState s = grid.GetCell(x, y);
            if (s == Empty)
                continue;
            // Any state but Empty gets here, so a Wall or a Survivor aborts too.
            Require(s == Newborn, "live cells of a pattern file are Newborn");
            // With a 0 x 0 box this fails for any cell, which is what proves an empty box has no
            // live cells.
            Require(x < p.width && y < p.height, "live cells lie inside the box");
            left |= x == 0;
            right |= x == p.width - 1;
            top |= y == 0;
            bottom |= y == p.height - 1;
        }
    }
    // One cell may touch several sides: in a 1 x 1 box the cell at (0, 0) sets all four flags.
    Require(p.width == 0 || (left && right && top && bottom), "live cells touch every side of the box");
}

void CheckSameBoxCells(
    const CCellGrid& a, const CCellGrid& b, std::int64_t width, std::int64_t height, const char* what)
{
    Require(a.m_width >= width && b.m_width >= width && a.m_height >= height && b.m_height >= height, what);
    // Compares liveness, not state, so a Newborn matches a Survivor. The grids may differ in size
    // outside the box.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            Require(IsLive(a.GetCell(x, y)) == IsLive(b.GetCell(x, y)), what);
}

// Both grids must be non-null, as they are dereferenced for the cell comparison.
void CheckSamePattern(const ReadPattern& a, const ReadPattern& b, const char* what)
{
    Require(a.width == b.width && a.height == b.height && a.left == b.left && a.top == b.top, what);
    Require(a.bPositioned == b.bPositioned && a.strRule == b.strRule && a.nRuleLine == b.nRuleLine, what);
    Require(a.generation == b.generation && a.info == b.info, what);
    CheckSameBoxCells(*a.pGrid, *b.pGrid, a.width, a.height, what);
}

ReadPattern ReadPatternText(PatternReader reader, const std::string& text, const char* name, int bufferSize)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load, bufferSize);
    try {
        return reader(ar, name, kPatternMaxSide);
    } catch (const CPatternError& e) {
        ReadPattern failed;
        failed.strRule = e.what();
        return failed;
    }
}

ReadPattern ReadThroughBothBuffers(PatternReader reader, const std::string& text, const char* name)
{
    ReadPattern p = ReadPatternText(reader, text, name, CArchive::kDefaultBufferSize);
    const ReadPattern small = ReadPatternText(reader, text, name, SmallBufferSize(text.size()));
    if (!p.pGrid) {
        // The error texts must match too, not just the fact of failing.
        Require(!small.pGrid && small.strRule == p.strRule, "a small archive buffer fails the same way");
        return p;
    }
    CheckReadPattern(p);
    Require(small.pGrid != nullptr, "a small archive buffer reads the file too");
    CheckSamePattern(p, small, "a small archive buffer reads the same pattern");
    return p;
}

std::string WritePatternText(
    PatternWriter writer, const CCellGrid& grid, const PatternInfo& info, int bufferSize)
{
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store, bufferSize);
    writer(ar, grid, info);
    ar.Close();
    return stream.Data();
}

} // namespace fuzz
