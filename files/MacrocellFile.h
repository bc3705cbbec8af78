// Macrocell (.mc), the quadtree format for large patterns; two-state patterns only.
//
// The first line is "[M2]" (anything may follow it); "#R rule", "#G generation", "#N name",
// "#O author" and "#C"/"#c" comment lines may follow, other '#' lines are ignored. Then one node a
// line, numbered 1, 2, ... in the order of the lines (0 is the empty node of any level): a leaf
// line is an 8 x 8 square of level 3, rows top to bottom ended by '$', '.' dead and '*' live
// (trailing dead cells and rows left out); a node line "k a b c d" is a square of level k (2^k
// cells a side) made of the four squares of level k - 1 numbered a (top left), b (top right),
// c (bottom left) and d (bottom right). The last node is the pattern.
//
// Placement, as other programs place it: a root of level L covers the columns -2^(L-1) ..
// 2^(L-1) - 1 and the rows -2^(L-1) + 1 .. 2^(L-1) (y grows downwards), so a cell of the top-left
// quadrant nearest the centre lies at (-1, 0).
//
// Every fault is a CPatternError naming the line: a first line other than "[M2]", a line that
// is neither a leaf, a node nor a '#' line, a row of more than 8 cells or more than 8 rows, a
// reference to a node not yet defined or of another level, a level below 4 (multi-state files,
// refused) or above 63, a bad generation, and a live box larger than maxSide x maxSide (named at
// the root's line). Time is linear in the file plus the grid; memory is the node table (12 bytes
// a leaf line, 60 a node line, which is at least 10 bytes long) plus the grid.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "PatternFile.h"

#include <string>

// Reads a two-state Macrocell pattern: bPositioned, left/top the file coordinates of the live
// box, the rule text of "#R" as written. Stream failures and CGridMemoryError propagate.
ReadPattern ReadMacrocell(CArchive& ar, const std::string& name, std::int32_t maxSide = CCellGrid::kMaxSize);

// Writes the grid's live cells as a Macrocell pattern, identical squares written once.
//
// The "#R" line has the rule and the grid as a bounded-grid suffix: ":Pw,h" for Plain, ":Tw,h"
// for Torus, ":Kw,h*" for KleinLR, ":Kw*,h" for KleinUD, and ":Pw,h" for the cylinders and the
// Moebius strips (which the suffixes cannot name: their joins are lost, see MacrocellLoss). A
// bounded grid of other programs is centred on (0, 0), so the cell in column c, row r is written
// at (c - floor(w/2), r - floor(h/2)); reading the file and placing it by its suffix puts every
// cell back where it was. "#G" carries a generation other than 0, "#N", "#O" and "#C" the info.
// Wall-life cells are written live, walls dead. Stream failures propagate.
void WriteMacrocell(CArchive& ar, const CCellGrid& grid, const PatternInfo& info);

// What writing the grid as Macrocell would lose: a sentence naming the walls, the wall-life
// cells and a topology the suffixes cannot name, or empty when it keeps everything.
std::string MacrocellLoss(const CCellGrid& grid);
// The bounded-grid suffix the writer appends to the rule (":T64,64" and so on).
std::string MacrocellGridSuffix(const CCellGrid& grid);
