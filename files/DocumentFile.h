// The .tsl document: a header line "Tessarel(Ver.4)", "W H", the topology keyword, the Born and
// Survive flags as nine '0'/'1' each, the generation (a 32-bit field: DocumentGeneration), then the cells in
// row-major order as runs (A..E for Empty..WallLife, the length after the letter when 2 or more), lines cut
// after the first run that takes them past 512 characters, the last line without a line feed.
//
// Both directions stream, one line at a time. The reader is tolerant and never rejects a file:
// it stops quietly at the end of the stream and applies what it read so far.
//
// Where the format leaves it open, the reader does this:
// - Cells are laid out in rows of the width as written on the size line when it is 1 or more
//   (so a 10-wide picture lands in columns 0..9 of the 16-wide grid, and a row longer than 32000
//   loses only its cells past column 31999); a width of 0 or less, or none, lays them out in
//   rows of the grid's width. Only cells inside the grid are written.
// - Reading stops at the first cell past the grid's last row; run lengths and the cell counter
//   cannot overflow (runs are 64-bit and capped at the end of the grid).
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"

#include <string>

// Writes the whole grid. Stream failures propagate.
void WriteGrid(CArchive& ar, const CCellGrid& grid);
// Reads a document into the grid in place (it is not cleared first). A size whose buffers can't
// be had throws CGridMemoryError with the grid unchanged by that step; stream failures propagate.
void ReadGrid(CArchive& ar, CCellGrid& grid);
// What the generation line keeps of the grid's 64-bit count: the count clamped to
// INT32_MIN..INT32_MAX, so that every reader of the format, which scans it as "%d", reads it.
std::int32_t DocumentGeneration(std::int64_t generation);
// Appends one run to the NUL-terminated line: nothing for count 0 or a state outside 0..4, the
// letter for count 1, the letter and the decimal count otherwise.
void AppendRun(char* line, int state, int count);

// Saves through CSaveFile: the old file survives any failure. Throws CFileException.
void SaveDocument(const std::string& path, const CCellGrid& grid);
// Loads the file into the grid in place. Throws CFileException (cannot open/read) or
// CGridMemoryError.
void LoadDocument(const std::string& path, CCellGrid& grid);
