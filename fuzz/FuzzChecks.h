// Checks shared by the fuzz targets. A failed check prints what broke and aborts, which libFuzzer
// and the corpus replay both report as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CArchive;
class CCellGrid;
struct PatternInfo;
struct ReadPattern;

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

// The largest pattern box the pattern targets accept, so that a small input cannot ask for a
// grid of gigabytes.
constexpr int kPatternMaxSide = 1024;

// What an exchange-format reader hands on: a grid that keeps its invariants, at least 16 x 16 and
// as large as the box, holding only Empty and Newborn, the live cells inside the width x height
// box at its corner and touching every side of it (a 0 x 0 box when none lives).
void CheckReadPattern(const ReadPattern& p);

// Aborts unless both results have the same box, file position, rule, generation and info, and
// the same live cells.
void CheckSamePattern(const ReadPattern& a, const ReadPattern& b, const char* what);

// Aborts unless both grids hold the same live cells in the width x height box at their corners.
void CheckSameBoxCells(
    const CCellGrid& a, const CCellGrid& b, std::int64_t width, std::int64_t height, const char* what);

// An exchange-format reader and writer, as the pattern files declare them.
using PatternReader = ReadPattern (*)(CArchive& ar, const std::string& name, std::int32_t maxSide);
using PatternWriter = void (*)(CArchive& ar, const CCellGrid& grid, const PatternInfo& info);

// The pattern the reader makes of the text at most kPatternMaxSide a side, or, when it throws a
// CPatternError, a pattern with no grid and the error's text as its rule.
ReadPattern ReadPatternText(
    PatternReader reader, const std::string& text, const char* name, int bufferSize = 4096);

// Reads the text through the default and a small archive buffer and aborts unless both fail the
// same way, or both read the same pattern and it keeps CheckReadPattern. Returns the pattern read
// through the default buffer (no grid when it failed).
ReadPattern ReadThroughBothBuffers(PatternReader reader, const std::string& text, const char* name);

// The text the writer makes of the grid and info, through an archive of that buffer size.
std::string WritePatternText(
    PatternWriter writer, const CCellGrid& grid, const PatternInfo& info, int bufferSize = 4096);

} // namespace fuzz
