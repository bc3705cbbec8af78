// Measures of a grid's cells that the pattern formats, the tool and the window share.
#pragma once

#include "CCellGrid.h"
#include "TextPicture.h"

#include <algorithm>
#include <cstdint>
#include <optional>

struct CellCounts {
    std::int64_t live = 0; // Newborn, Survivor, WallLife
    std::int64_t nonWall = 0; // every cell but Wall
    bool walls = false; // a Wall or WallLife cell is there
    std::int64_t wallLife = 0; // WallLife (counted in live and nonWall too)
};

CellCounts CountCells(const CCellGrid& grid);
// The share of live cells among the cells that are no wall, as the step measures it.
double LiveDensity(const CCellGrid& grid);
double LiveDensity(const CellCounts& counts);
// The density exactly as a step stores it in m_density: Newborn and Survivor cells among the cells
// that are neither Wall nor WallLife (those never change). Differs from LiveDensity only where
// there are wall-life cells.
double StepDensity(const CellCounts& counts);
double StepDensity(const CCellGrid& grid);
// The smallest rectangle holding every cell that is not Empty (walls too), or nullopt.
std::optional<CellRect> OccupiedRect(const CCellGrid& grid);

// The smallest rectangle holding every cell whose state `in` holds, or nullopt. Each column is
// searched from the top for its first such cell and from the bottom for its last, so a dense grid
// is measured in a few cells a column.
template <class In> std::optional<CellRect> CellBox(const CCellGrid& grid, In in)
{
    CellRect rect { grid.m_width, grid.m_height, -1, -1 };
    for (std::int32_t x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        std::int32_t first = 0;
        while (first < grid.m_height && !in(column[first]))
            ++first;
        if (first == grid.m_height)
            continue;
        std::int32_t last = grid.m_height - 1;
        while (!in(column[last]))
            --last;
        rect.left = std::min(rect.left, x);
        rect.right = x;
        rect.top = std::min(rect.top, first);
        rect.bottom = std::max(rect.bottom, last);
    }
    if (rect.right < 0)
        return std::nullopt;
    return rect;
}
