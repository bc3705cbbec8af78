// Text pictures: one line per grid row, each ending with a line feed, one letter string per cell;
// the life string for Newborn, Survivor and WallLife, the space string for Empty and Wall.
//
// Export writes the cells of a rectangle (the whole grid, or the live cells' bounding box).
// Import is two passes over the same bytes: a sizing pass (lines = 1 + line feeds; the width is
// the most whole chunks of the life string's length before a line feed), then Resize(width + 2M,
// lines + 2T) and Clear, then a placing pass (a chunk equal to the life string gives Newborn,
// else Empty, at (x + M, y + T) when inside the grid). A row that fills the grid's width ends
// there, with its line, when less than one chunk is left before the line feed (nothing, the CR
// of a CRLF line, a partial chunk); a longer line goes on in the next row.
//
// An empty life string is refused (std::invalid_argument) before anything is read or changed.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "CellRect.h"

#include <optional>
#include <string>
#include <string_view>

// The whole grid.
CellRect WholeRect(const CCellGrid& grid);
// The smallest rectangle holding every live cell, or nullopt when there is none ("No Data").
std::optional<CellRect> LiveRect(const CCellGrid& grid);

// Writes the rectangle's rows, each followed by a line feed. Stream failures propagate.
void ExportPicture(
    CArchive& ar, const CCellGrid& grid, const CellRect& rect, std::string_view life, std::string_view space);

enum class ExportResult { Done, NoData };
// Exports the whole grid or, with cutMargin, the live cells' rectangle to path through CSaveFile
// (an existing file survives any failure). NoData when cutMargin finds no live cell: then no
// file is created or touched. Throws CFileException.
ExportResult ExportPictureFile(const std::string& path, const CCellGrid& grid, bool cutMargin,
    std::string_view life, std::string_view space);

struct PictureSize {
    std::int64_t lines = 1; // 1 + number of line feeds
    std::int64_t longest = 0; // most whole chunks before a line feed
};

// The sizing pass. Throws std::invalid_argument for an empty life string.
PictureSize MeasurePicture(CArchive& ar, std::string_view life);
// Resize for the measured picture and margins (clamped to 16..32000 by the grid), then Clear.
// Throws CGridMemoryError with the grid unchanged.
void PrepareGrid(CCellGrid& grid, const PictureSize& size, int lrMargin, int tbMargin);
// The placing pass over a grid already prepared. Throws std::invalid_argument for an empty life.
void PlacePicture(CArchive& ar, CCellGrid& grid, int lrMargin, int tbMargin, std::string_view life);

// All three steps over bytes in memory.
void ImportPicture(
    std::string_view bytes, CCellGrid& grid, int lrMargin, int tbMargin, std::string_view life);
// All three steps over a file, opened once; both passes read it, or, when it is no regular file
// (a pipe, a FIFO, /dev/stdin), a temporary copy of it as ImportPictureStream makes. A failure in
// the sizing pass leaves the grid untouched. false when input was left unread (see below).
// Throws CFileException, CGridMemoryError, std::invalid_argument.
// *pGridChanged (when given) is set to true once the grid was resized and cleared, before the
// placing pass: a failure there leaves the grid so, with the cells placed so far.
bool ImportPictureFile(const std::string& path, CCellGrid& grid, int lrMargin, int tbMargin,
    std::string_view life, bool* pGridChanged = nullptr);
// All three steps over a stream that can be read only once (standard input): its bytes are
// copied into an unnamed temporary file that both passes read, so no more than a buffer is held
// in memory. name is the stream's name for messages. A stream may never end (/dev/zero, `yes`),
// so the copy stops where more could hardly change the picture: after the line that can be the
// grid's last row (32000 lines plus twice a negative top margin: no later line lands or adds a
// row), inside a line once it has more chunks than the grid can be wide (32000 plus twice a
// negative side margin), or past the most the placing can take (32000 rows of 32001 chunks and a
// line feed); a line cut so ends there. false when input was left unread so. pGridChanged as for
// ImportPictureFile.
bool ImportPictureStream(CByteStream& in, const std::string& name, CCellGrid& grid, int lrMargin,
    int tbMargin, std::string_view life, bool* pGridChanged = nullptr);
