// The documents the window and the tool open and save, through one pair of functions. Every
// file format a document can be read from or written to plugs in here.
#pragma once

#include "CCellGrid.h"

#include <cstdint>
#include <memory>
#include <string>

// Grids up to this many cells are read into a copy; larger ones in place, since a copy would
// double the memory of the biggest grids.
constexpr std::int64_t kGridCopyLimitCells = 4096LL * 4096;

// Reads the document at path into grid. A grid up to kGridCopyLimitCells is read into a copy
// that takes its place only once the whole file was read, so any failure leaves it as it was.
// A larger one is read in place. Either way a size that cannot get its memory leaves the grid
// unchanged (CGridMemoryError).
// Throws CFileException (cannot open or read) and std::bad_alloc with the grid unchanged, or
// CPartialReadError when an in-place read failed after it had changed the grid.
void OpenGridFile(const std::string& path, std::unique_ptr<CCellGrid>& grid);

// Writes the whole grid to path through a safe-replace file: on any failure the old file stays
// as it was. Throws CFileException and std::bad_alloc.
void SaveGridFile(const std::string& path, const CCellGrid& grid);
