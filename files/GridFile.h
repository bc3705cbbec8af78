// The files the window and the tool open and save, through one pair of functions: documents and
// every exchange format (files/PatternIO.h), found by content when opened, chosen by name or by
// the caller when saved.
#pragma once

#include "CCellGrid.h"
#include "PatternIO.h"

#include <cstdint>
#include <memory>
#include <string>

// Grids up to this many cells are read into a copy; larger ones in place, since a copy would
// double the memory of the biggest grids.
constexpr std::int64_t kGridCopyLimitCells = 4096LL * 4096;

struct OpenedFile {
    PatternInfo info;
    PatternFormat format = PatternFormat::Document;
    bool bGzip = false;
};

// Reads the file at path into grid. A document is read as the document reader reads, into the
// grid as it is: up to kGridCopyLimitCells into a copy that takes its place only once the whole
// file was read, so any failure leaves it as it was; a larger grid in place. Any other format
// makes a grid of its own, which replaces grid only when complete. Either way a size that cannot
// get its memory leaves the grid unchanged (CGridMemoryError).
// Throws CPatternError (bad content, naming the file and the line), CFileException (cannot open or
// read) and std::bad_alloc with the grid unchanged, or CPartialReadError when an in-place read
// failed after it had changed the grid. With bRegularOnly anything but a regular file (a FIFO, a
// device) is refused at once instead of being waited for or read without end.
OpenedFile OpenGridFile(const std::string& path, std::unique_ptr<CCellGrid>& grid, bool bRegularOnly = false);

// Writes the whole grid to path through a safe-replace file (on any failure the old file stays as
// it was): in `format`, else in the format the name asks for (SaveFormatFromName), else as a
// document. Throws CFileException and std::bad_alloc.
void SaveGridFile(const std::string& path, const CCellGrid& grid, const PatternInfo& info = {},
    std::optional<SaveFormat> format = std::nullopt);
