// Moves the pattern so that the box around its live cells (Newborn, Survivor, WallLife) sits in
// the middle of the grid; an odd spare column or row goes to the right or the bottom. The move is
// CCellGrid::Move, so walls and every other cell travel with the live ones on the grid's topology.
#pragma once

class CCellGrid;

// False, with the grid untouched, when no cell lives.
bool CenterLiveCells(CCellGrid& grid);
