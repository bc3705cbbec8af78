// Plaintext patterns (.cells): lines starting with '!' are comments ("!Name: X" the name,
// "!Author: X" the author, the rest kept as comment lines), every other line a row of cells:
// '.' dead, 'O' or '*' live, short rows padded with dead cells, an empty line an empty row.
// Comment lines may stand anywhere and take no row.
//
// The reader hands on the live cells' box with left/top its column and row in the picture (the
// first row that is not a comment is row 0); the picture has no position of its own, so
// bPositioned stays false. The rule is left empty (B3/S23).
//
// A second "!Name:" line (or "!Author:") while the name is already set, or one with nothing after
// the colon, is kept as a comment line; so what the writer makes of an info reads back the same.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "PatternFile.h"

#include <string>

// Reads a plaintext pattern. Any character other than '.', 'O' and '*' in a row is a
// CPatternError naming line and column; a box larger than maxSide x maxSide is refused (the fuzz
// target passes a smaller limit). Stream failures and CGridMemoryError propagate.
ReadPattern ReadPlaintext(CArchive& ar, const std::string& name, std::int32_t maxSide = CCellGrid::kMaxSize);

// Writes "!Name:" and "!Author:" (when set), one "!" line per comment line, then the rows of the
// live cells' box in full ('.' and 'O'); nothing but the comments when no cell lives. Wall-life
// cells are written live and walls dead (see PlaintextLoss). Stream failures propagate.
void WritePlaintext(CArchive& ar, const CCellGrid& grid, const PatternInfo& info);

// What writing the grid as plaintext would lose besides rule, size, topology and generation
// (which the format does not hold): a sentence naming the walls and wall-life cells, or empty.
std::string PlaintextLoss(const CCellGrid& grid);
