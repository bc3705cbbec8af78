// What the two-state exchange formats cannot hold of a grid.
#pragma once

#include "CCellGrid.h"

#include <string>

// "N walls would be written as dead cells and M wall-life cells as live ones" (the parts that
// apply), or empty when the grid holds neither.
std::string WallLoss(const CCellGrid& grid);
