// Checks shared by the fuzz targets. A failed check prints what broke and aborts, which libFuzzer
// and the corpus replay both report as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CCellGrid;

namespace fuzz {

// Aborts with `what` unless `ok`.
void Require(bool ok, const char* what);

// The invariants every operation keeps: sizes 16..32000 matching both buffers, only the five
// states in the interior, topology 0..7, each rule flag 0 or 1.
void CheckInvariants(const CCellGrid& grid);

// Aborts unless both grids have the same size, topology, rules, generation and cells.
void CheckSameGrid(const CCellGrid& a, const CCellGrid& b, const char* what);

// Cells of the grid after clamping a width and a height as Resize clamps them, in 64 bits.
std::int64_t ClampedCells(std::int64_t width, std::int64_t height);

// The document text that the writer makes of the grid, through an archive of that buffer size.
std::string WriteDocument(const CCellGrid& grid, int bufferSize = 4096);

// Reads a document text into the grid as the reader does, through an archive of that buffer size.
void ReadDocument(const std::string& text, CCellGrid& grid, int bufferSize = 4096);

// A small archive buffer for the input, so that lines, carriage returns and line feeds fall on
// every kind of buffer boundary; what is read must not depend on it.
int SmallBufferSize(std::size_t inputSize);

} // namespace fuzz
