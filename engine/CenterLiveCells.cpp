/*
 * Finds the box around the live cells in one scan of the grid, then shifts the whole grid by a
 * single offset derived from it.
 */
#include "CenterLiveCells.h"

#include "CCellGrid.h"

#include <algorithm>

bool CenterLiveCells(CCellGrid& grid)
{
    std::int32_t left = grid.m_width, right = -1, top = grid.m_height, bottom = -1;
    for (std::int32_t x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (std::int32_t y = 0; y < grid.m_height; ++y) {
            if (!IsLive(column[y]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return false;
    // With width 10 and live columns 0 to 2 this is (10 - 3) / 2 - 0 = 3.
    const std::int32_t dx = (grid.m_width - (right - left + 1)) / 2 - left;
    const std::int32_t dy = (grid.m_height - (bottom - top + 1)) / 2 - top;
    if (dx != 0 || dy != 0)
        grid.Move(dx, dy);
    return true;
}
