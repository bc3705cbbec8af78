/*
 * Builds the warning shown before a save from the grid's cell counts, with one clause for walls
 * and one for wall-life cells.
 */
#include "PatternLoss.h"

#include "GridCells.h"

#include <cstdint>

std::string WallLoss(const CCellGrid& grid)
{
    // The grid's counts, on the step's threads: the window asks before a save.
    const CellCounts counts = CountCells(grid);
    // With 250 non-wall cells on a 16 x 16 grid, 256 - 250 gives 6 walls.
    const std::int64_t walls = std::int64_t(grid.m_width) * grid.m_height - counts.nonWall;
    const std::int64_t wallLife = counts.wallLife;
    std::string text;
    if (walls > 0)
        text = std::to_string(walls) + (walls == 1 ? " wall" : " walls") + " would be written as dead cells";
    if (wallLife > 0) {
        text += text.empty() ? "" : " and ";
        text += std::to_string(wallLife) + (wallLife == 1 ? " wall-life cell" : " wall-life cells")
            + " would be written as live ones";
    }
    return text;
}
