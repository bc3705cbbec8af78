// The text that Copy and Cut put on the clipboard and that Paste reads back: the one place where
// the window's clipboard format is chosen, so the run-length form (RLE, with walls kept through
// its multi-state letters) plugs in here and nowhere else.
//
// For now the text is a text picture: one line a row, each ending with a line feed, 'O' for a
// live cell (Newborn, Survivor, WallLife) and '.' for the rest (walls are lost). Reading takes
// the same picture, also with CRLF line ends and without the last line feed; the pattern is as
// wide as its longest line and has a row for every line.
#pragma once

#include "CCellGrid.h"
#include "CellPattern.h"
#include "CellRect.h"

#include <cstdint>
#include <string>
#include <string_view>

// What messages call the clipboard's text.
inline constexpr const char* kClipboardName = "clipboard";

// The text of the rectangle's cells (clipped to the grid); empty when none is inside. Throws
// std::bad_alloc.
std::string ClipboardText(const CCellGrid& grid, const CellRect& rect);

// The pattern of a clipboard text. Throws CPatternError naming the clipboard, the line and the
// fault: no pattern at all, a character that is no cell, or a pattern wider than maxWidth or
// higher than maxHeight (checked before any cell is read, so an oversized text costs no memory).
// Throws CGridMemoryError or std::bad_alloc when memory runs out.
CellPattern ReadClipboardText(std::string_view text, std::int32_t maxWidth, std::int32_t maxHeight);
