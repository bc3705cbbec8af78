// The tile strips from which every cell is drawn: for a cell size c, five tiles of c x c
// pixels across (one per CellState, in state order) and two rows down; row 0 without the grid
// line, row 1 with a light grey line along the right column and the bottom row (its corner
// pixel black). At c = 2 both rows are the same.
#pragma once

#include <QImage>

// The strip's resource for a cell size (IDB_TILES2 ... IDB_TILES32), or 0 for another size.
int TileStripResource(int cellSize);
// The strip of a resource, in QImage::Format_RGB32; a null image for an unknown resource.
QImage LoadTileStrip(int resourceId);
// The strip of one pixel a cell, and of a block per pixel: each state's own colour (Wall Life
// the mean of its green and grey), both rows alike.
QImage PixelStrip();
