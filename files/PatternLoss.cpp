#include "PatternLoss.h"

#include <cstdint>

std::string WallLoss(const CCellGrid& grid)
{
    std::int64_t walls = 0, wallLife = 0;
    for (std::int32_t x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (std::int32_t y = 0; y < grid.m_height; ++y) {
            walls += column[y] == Wall;
            wallLife += column[y] == WallLife;
        }
    }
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
