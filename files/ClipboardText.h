// The text that Copy and Cut put on the clipboard and that Paste reads back: the one place where
// the window's clipboard format is chosen.
//
// Written: RLE, bare (see WriteRleCells): the rectangle's size in the header, the grid's rule,
// the multi-state form when walls are among the cells, no position or grid suffix; other Life
// programs paste it as they paste their own.
//
// Read: RLE (the header's size is the pattern's, so empty margins come back; walls come back
// from the multi-state form); a text picture of 'O' (live) and '.' (empty), one line a row, CRLF
// line ends and a missing last line feed accepted, as wide as its longest line; and any other
// pattern this program reads (plaintext with '!' comments, Life 1.05/1.06, Macrocell, a
// document), as the box of its occupied cells.
#pragma once

#include "CCellGrid.h"
#include "CellPattern.h"
#include "CellRect.h"

#include <cstdint>
#include <string>
#include <string_view>

// What messages call the clipboard's text.
inline constexpr const char* kClipboardName = "clipboard";

// The text of the rectangle's cells (clipped to the grid). Throws std::bad_alloc.
std::string ClipboardText(const CCellGrid& grid, const CellRect& rect);
// The same cells as a plaintext picture ('O' live, '.' anything else, one line a row), the second
// form the clipboard carries for programs that paste pictures. Throws std::bad_alloc.
std::string ClipboardPicture(const CCellGrid& grid, const CellRect& rect);
// The clipboard's name for ClipboardPicture's text.
inline constexpr const char* kClipboardPictureMime = "text/x-life-plaintext";

// The pattern of a clipboard text. Throws CPatternError naming the clipboard, the line and the
// fault: no pattern at all, text of no known form, a bad RLE, or a pattern wider than maxWidth or
// higher than maxHeight (RLE and text pictures are measured before any cell is placed, so an
// oversized text costs no grid). Throws CGridMemoryError or std::bad_alloc when memory runs out.
CellPattern ReadClipboardText(std::string_view text, std::int32_t maxWidth, std::int32_t maxHeight);
