#include "GridCells.h"

#include <algorithm>

CellCounts CountCells(const CCellGrid& grid)
{
    CellCounts counts;
    std::int64_t walls = 0;
    std::int64_t wallLife = 0;
    for (std::int32_t x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (std::int32_t y = 0; y < grid.m_height; ++y) {
            const std::uint8_t s = column[y];
            counts.live += IsLive(s);
            walls += s == Wall;
            wallLife += s == WallLife;
        }
    }
    counts.nonWall = std::int64_t(grid.m_width) * grid.m_height - walls;
    counts.walls = walls + wallLife > 0;
    return counts;
}

double LiveDensity(const CCellGrid& grid) { return LiveDensity(CountCells(grid)); }

double LiveDensity(const CellCounts& counts)
{
    return counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
}

std::optional<CellRect> OccupiedRect(const CCellGrid& grid)
{
    return CellBox(grid, [](std::uint8_t s) { return s != Empty; });
}
