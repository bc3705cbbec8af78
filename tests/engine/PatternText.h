// Patterns written as text for the engine tests: 'O' a Newborn cell, '#' a Wall, anything else Empty.
#pragma once

#include "CCellGrid.h"

#include <string>
#include <vector>

inline void PlacePattern(CCellGrid& grid, int x, int y, const std::vector<std::string>& rows)
{
    int j = 0;
    for (const std::string& row : rows) {
        for (int i = 0; i < static_cast<int>(row.size()); ++i)
            if (row[i] == 'O' || row[i] == '#')
                grid.SetCell(x + i, y + j, row[i] == 'O' ? Newborn : Wall);
        ++j;
    }
}
