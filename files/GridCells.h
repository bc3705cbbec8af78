// Measures of a grid's cells that the pattern formats, the tool and the window share.
#pragma once

#include "CCellGrid.h"
#include "TextPicture.h"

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
// The density exactly as a step stores it in m_density: Newborn and Survivor cells among the cells
// that are neither Wall nor WallLife (those never change). Differs from LiveDensity only where
// there are wall-life cells.
double StepDensity(const CellCounts& counts);
double StepDensity(const CCellGrid& grid);
// The smallest rectangle holding every cell that is not Empty (walls too), or nullopt.
std::optional<CellRect> OccupiedRect(const CCellGrid& grid);
