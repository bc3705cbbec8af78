// Edits of a rectangle of cells (a selection) and the patterns cut out of a grid and pasted into
// it. Each operation works on the part of its rectangle inside the grid and leaves the size,
// topology, rule, generation and density alone; none of them joins edges: a cell carried past the
// grid's edge is cut (the count of such cells is returned so the window can say so), whatever the
// topology. A cell counts as occupied when it is not Empty (walls included).
//
// Allocation failure reaches the caller as std::bad_alloc before the grid is changed.
#pragma once

#include "CCellGrid.h"
#include "CellPattern.h"
#include "CellRect.h"

#include <cstdint>
#include <optional>

// How a pasted pattern meets the cells below it, cell by cell inside the pattern's rectangle.
enum class PasteMode {
    Copy, // the pattern's cell, Empty ones included
    Or, // the pattern's occupied cells over the cells below; its Empty cells leave them
    Xor, // an occupied pattern cell empties an occupied cell below and fills an Empty one
    And, // a cell below stays only where the pattern's cell is occupied, else becomes Empty
};

// The part of rect inside the grid; empty when none.
CellRect ClipToGrid(const CCellGrid& grid, const CellRect& rect);

void ClearInside(CCellGrid& grid, const CellRect& rect);
void ClearOutside(CCellGrid& grid, const CellRect& rect);

// The Random dialog's fill restricted to the rectangle: one rand() call a cell of it, columns
// left to right and each column top to bottom, Newborn when rand() % 100 < percent, else Empty;
// rand() is left where those calls leave it, as CCellGrid::FillRandom does over the whole grid
// (which is this over the whole grid).
void FillRandomInside(CCellGrid& grid, const CellRect& rect, std::int32_t percent);

// Mirrors the rectangle's cells in place.
void FlipInsideLR(CCellGrid& grid, const CellRect& rect);
void FlipInsideUD(CCellGrid& grid, const CellRect& rect);

struct RotateResult {
    CellRect rect; // where the turned cells lie, clipped to the grid (the new selection)
    std::int64_t cut = 0; // occupied cells turned out of the grid
};

// The rectangle that a w x h rectangle becomes when turned a quarter about its centre: h x w,
// moved by (w - h) / 2 columns and (h - w) / 2 rows, the halves rounded towards zero, so that a
// turn one way and then the other gives back the same rectangle.
CellRect TurnedRect(const CellRect& rect);

// Turns the rectangle's cells a quarter about its centre (left: anticlockwise, as
// CCellGrid::TurnLeft) into TurnedRect(rect): the old rectangle is emptied, then the turned
// cells are written over the new one, Empty ones included.
RotateResult RotateInside(CCellGrid& grid, const CellRect& rect, bool bLeft);

// The smallest rectangle inside rect that holds every live cell of it (Newborn, Survivor,
// WallLife), or nullopt when there is none.
std::optional<CellRect> LiveRectInside(const CCellGrid& grid, const CellRect& rect);

// The cells of the rectangle's part inside the grid.
CellPattern ExtractPattern(const CCellGrid& grid, const CellRect& rect);

// Combines the pattern with the grid's cells, its top-left cell at (x, y) (any position, also
// partly or wholly off the grid); returns the occupied pattern cells that fell outside.
std::int64_t PastePattern(
    CCellGrid& grid, const CellPattern& pattern, std::int32_t x, std::int32_t y, PasteMode mode);

// The pattern mirrored or turned a quarter (left: anticlockwise); a turn swaps its sides.
CellPattern FlipPatternLR(const CellPattern& pattern);
CellPattern FlipPatternUD(const CellPattern& pattern);
CellPattern RotatePattern(const CellPattern& pattern, bool bLeft);
