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
    counts.wallLife = wallLife;
    return counts;
}

double StepDensity(const CellCounts& counts)
{
    const std::int64_t changing = counts.nonWall - counts.wallLife;
    return changing ? static_cast<double>(counts.live - counts.wallLife) / static_cast<double>(changing)
                    : 0.0;
}

double StepDensity(const CCellGrid& grid) { return StepDensity(CountCells(grid)); }

double LiveDensity(const CCellGrid& grid)
{
    const CellCounts counts = CountCells(grid);
    return counts.nonWall ? static_cast<double>(counts.live) / static_cast<double>(counts.nonWall) : 0.0;
}

std::optional<CellRect> OccupiedRect(const CCellGrid& grid)
{
    CellRect rect { CCellGrid::kMaxSize, CCellGrid::kMaxSize, 0, 0 };
    bool any = false;
    for (std::int32_t x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        std::int32_t first = 0;
        while (first < grid.m_height && column[first] == Empty)
            ++first;
        if (first == grid.m_height)
            continue;
        std::int32_t last = grid.m_height - 1;
        while (column[last] == Empty)
            --last;
        any = true;
        rect.left = std::min(rect.left, x);
        rect.right = std::max(rect.right, x);
        rect.top = std::min(rect.top, first);
        rect.bottom = std::max(rect.bottom, last);
    }
    if (!any)
        return std::nullopt;
    return rect;
}
