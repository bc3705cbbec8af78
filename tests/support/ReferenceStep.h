// The evolution step written the plain way, one cell at a time, as the yardstick for the engine's
// fast step: differential tests and benchmarks compare CCellGrid::Evolve against it.
//
// It shares nothing with the engine's step but GetCell/SetCell and the public members: it keeps
// its own copy of the grid with a border ring, fills that ring from its own table of joins, counts
// the eight neighbours of every cell through the ring and applies the rule.
#pragma once

#include "CCellGrid.h"
#include "RandomGrid.h" // random grids and grid comparison come with it

// Advances `steps` generations (nothing at all when steps <= 0), adds steps to m_generation and
// sets m_density to live / non-wall of the last generation (0.0 when every cell is a wall).
// The work buffer and the border rings of the grid are left alone.
void ReferenceEvolve(CCellGrid& grid, int steps);
