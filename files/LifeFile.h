// The two Life formats. Both give the file's coordinates (bPositioned), the live cells' box as
// the pattern's own grid, and leave the rule as written for the placing step.
//
// Life 1.05: the first line "#Life 1.05"; "#D" (and "#C") lines are comments, "#N" the normal
// rules (B3/S23), "#R" a rule (survival/birth as "23/3", or B/S), "#P x y" starts a block whose
// rows of '.' (dead) and '*' (live) follow with their first cell at (x, y), one row a line (an
// empty line an empty row). Rows before any "#P" start at (0, 0). Other '#' lines are ignored.
//
// Life 1.06: the first line "#Life 1.06", then one "x y" pair of whole numbers a line (negative
// ones too, blanks around them); blank lines are skipped and '#' lines after the first are taken
// as "#D"/"#C" comments or ignored. A pair may come twice.
//
// Every fault is a CPatternError naming the line: a missing header, a character that is not a
// cell, a bad number, a coordinate beyond +-2^62, a box larger than maxSide x maxSide (the fuzz
// target passes a smaller limit). Memory: a bit per cell character (1.05) or eight bytes per pair
// (1.06) until the box is known, then the grid.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "PatternFile.h"

#include <string>

ReadPattern ReadLife105(CArchive& ar, const std::string& name, std::int32_t maxSide = CCellGrid::kMaxSize);
ReadPattern ReadLife106(CArchive& ar, const std::string& name, std::int32_t maxSide = CCellGrid::kMaxSize);
