// Helpers for the exchange-format tests: a reader over text in memory, the live cells of what it
// read in the file's coordinates, and grids from cell lists.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "CMemoryStream.h"
#include "PatternFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

using CellSet = std::set<std::pair<std::int64_t, std::int64_t>>;
using PatternReader = std::function<ReadPattern(CArchive&, const std::string&)>;

// Reads text through an archive of the given buffer size.
inline ReadPattern ReadPatternText(const PatternReader& read, const std::string& text, int bufferSize = 4096)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load, bufferSize);
    return read(ar, "test.pat");
}

// The live cells at (left + x, top + y); checks that every one is Newborn, that they lie in the
// width x height box at the grid's corner and touch each of its sides.
inline CellSet FileCells(const ReadPattern& p)
{
    CellSet cells;
    std::int64_t maxX = -1, maxY = -1, minX = p.width, minY = p.height;
    for (int x = 0; x < p.pGrid->m_width; ++x) {
        for (int y = 0; y < p.pGrid->m_height; ++y) {
            const CellState s = p.pGrid->GetCell(x, y);
            if (s == Empty)
                continue;
            EXPECT_EQ(s, Newborn) << "at " << x << "," << y;
            EXPECT_TRUE(x < p.width && y < p.height) << "cell " << x << "," << y << " outside the box";
            minX = std::min<std::int64_t>(minX, x), maxX = std::max<std::int64_t>(maxX, x);
            minY = std::min<std::int64_t>(minY, y), maxY = std::max<std::int64_t>(maxY, y);
            cells.insert({ p.left + x, p.top + y });
        }
    }
    if (!cells.empty()) {
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(minY, 0);
        EXPECT_EQ(maxX, p.width - 1);
        EXPECT_EQ(maxY, p.height - 1);
    } else {
        EXPECT_EQ(p.width, 0);
        EXPECT_EQ(p.height, 0);
    }
    EXPECT_GE(p.pGrid->m_width, std::max<std::int64_t>(16, p.width));
    EXPECT_GE(p.pGrid->m_height, std::max<std::int64_t>(16, p.height));
    return cells;
}

// The fault of a reader's error (expected to be thrown), as "line N: fault".
inline std::string ReadError(const PatternReader& read, const std::string& text)
{
    try {
        ReadPatternText(read, text);
    } catch (const CPatternError& e) {
        EXPECT_EQ(e.m_strFile, "test.pat");
        return "line " + std::to_string(e.m_nLine) + ": " + e.m_strFault;
    }
    ADD_FAILURE() << "no error for:\n" << text;
    return {};
}

// A grid of that size with the given cells in the given state.
inline std::unique_ptr<CCellGrid> GridOf(
    int width, int height, const CellSet& cells, CellState state = Survivor)
{
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(width, height);
    for (const auto& [x, y] : cells)
        grid->SetCell(static_cast<int>(x), static_cast<int>(y), state);
    return grid;
}

// What a writer makes of a grid.
template <class Writer>
std::string WrittenText(Writer write, const CCellGrid& grid, const PatternInfo& info = {})
{
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store);
    write(ar, grid, info);
    ar.Close();
    return stream.Data();
}
