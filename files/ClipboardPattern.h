// The text the clipboard carries between this program and others: RLE out; RLE, plaintext (also
// a bare picture of '.' and 'O' rows) or Life 1.06 in, found by content as files are.
#pragma once

#include "CCellGrid.h"
#include "PatternIO.h"

#include <string>
#include <string_view>

// The grid as RLE text (WritePatternBytes).
std::string ClipboardPatternText(const CCellGrid& grid);
// Reads pasted text. Throws CPatternError naming "the clipboard" and the line; CGridMemoryError.
LoadedPattern ReadClipboardPattern(std::string_view text);
