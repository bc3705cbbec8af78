// RLE, the run-length pattern format of the Life community.
//
// Reading: '#' lines before the header (#N name, #O author, #C/#c comments, #P/#R top-left corner,
// #r rule, #CXRLE Pos=X,Y Gen=G, and our own topology line, see below), the header
// "x = W, y = H, rule = R" (fields in any order, blanks anywhere, the rule optional), then the
// cells: runs of b/o or of the multi-state letters '.', 'A'.. with optional counts, '$' ends a row
// (a count ends several), '!' ends the pattern and what follows is ignored. Blanks and line
// breaks may stand anywhere in the cells, even inside a count; CRLF is fine. A pattern larger
// than its header says is read whole; one larger than 32000 x 32000 is refused. The grid made is
// the header's size, grown only when a live cell lies outside it.
//
// Multi-state form: a rule "B3/S23-tessarel5" (any birth/survival rule, the bounded-grid suffix
// after it) holds all five cell states as '.' Empty, 'A' Newborn, 'B' Survivor, 'C' Wall and
// 'D' WallLife. A two-state file's live cells ('o', 'A') become Newborn.
//
// Our own topology line "#C Tessarel topology=PILLERLR size=W,H" carries the cylinders and
// Moebius strips, which no rule suffix names; other programs read it as a comment.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "CellRect.h"
#include "PatternFile.h"

#include <string>
#include <string_view>

// The rule-name ending of the multi-state form.
inline constexpr std::string_view kRleStatesSuffix = "-tessarel5";
// The start of our own topology line.
inline constexpr std::string_view kRleTopologyTag = "#C Tessarel topology=";

// Reads an RLE file; name is the file's name for messages. A pattern larger than maxSide x maxSide
// is refused (the fuzz target passes a smaller limit). Throws CPatternError (naming name, the line
// and the fault) and CGridMemoryError; stream failures propagate.
ReadPattern ReadRle(CArchive& ar, const std::string& name, std::int32_t maxSide = CCellGrid::kMaxSize);

// Writes the grid: the name, author and comments of info, our topology line for the cylinders
// and Moebius strips, "#CXRLE Pos=X,Y" (and Gen=G when not 0) so the pattern goes back where it
// was, the header with the size of the occupied cells' box and the rule with the bounded-grid
// suffix (":Pw,h", ":Tw,h", ":Kw,h*" for KleinLR, ":Kw*,h" for KleinUD), then the cells in lines
// of at most 70 characters. The multi-state form only when a Wall or WallLife cell is there.
void WriteRle(CArchive& ar, const CCellGrid& grid, const PatternInfo& info);

// The cells of a rectangle (clipped to the grid) as a bare pattern, the clipboard's form: the
// header "x = W, y = H, rule = R" with the rectangle's size and the grid's rule (the multi-state
// form when a wall is among the cells), then the cells; no position, topology or grid suffix, so
// that other programs paste it as a plain pattern.
void WriteRleCells(CArchive& ar, const CCellGrid& grid, const CellRect& rect);
