// Lays the runs of a document's cell lines into a grid: cell k is (k mod layoutWidth,
// k div layoutWidth), written only when inside the grid, through a band of rows that is written
// back when the placer goes. Counts are 64-bit and stop at the grid's last row.
//
// A cell line is read from its first character: A..E sets the current state (any other character
// keeps it), then a count is parsed as strtol parses it (white space, a sign, digits), and the
// run has that many cells, or one when the count is missing, 0 or negative. The state carries
// over from line to line.
#pragma once

#include "CCellGrid.h"
#include "RowBand.h"

#include <cstddef>
#include <cstdint>

class CellPlacer {
public:
    // bandBytes: the size of the band of rows the cells go through (see RowBand).
    CellPlacer(CCellGrid& grid, std::int32_t layoutWidth, std::size_t bandBytes = RowBand::kDefaultBytes);
    ~CellPlacer();
    CellPlacer(const CellPlacer&) = delete;
    CellPlacer& operator=(const CellPlacer&) = delete;

    // No cell left to place inside the grid.
    bool Full() const { return m_k >= m_limit; }
    // The number of cells still to place inside the grid.
    std::int64_t Remaining() const { return m_limit - m_k; }
    void Place(std::uint8_t state, std::int64_t count);

    // Places the runs of one NUL-terminated cell line of the given length (up to its first NUL).
    void PlaceLine(const char* line, std::size_t length);
    // The same, always by the general parser (what the fast one is checked against).
    void PlaceLineGeneral(const char* line);

    // Places the lines of text[0, size), each ended by a line feed (a carriage return right
    // before it is dropped) and taken as archive text: up to its first NUL. Exactly what PlaceLine
    // on each line in turn does, while the lines are at most lineMax (up to 1024) characters
    // long; returns the number of bytes taken: all, or up to the first longer line (which the
    // archive would cut into segments), or up to the end of the line with which the grid became
    // full. The text is cut into pieces of whole lines, a few for each of up to `threads` threads
    // of the pool; the cells of plain pieces (their lines a letter A..E first, then only letters
    // A..E and digits) are counted and then placed there, each piece into its own cells of the
    // band; a piece with other lines, or one that would reach past the band or the grid, is
    // placed line by line. text[size - 1] is a line feed; kTextPadding bytes after text + size
    // are read.
    std::size_t PlaceText(const char* text, std::size_t size, int threads, std::size_t lineMax);
    static constexpr std::size_t kTextPadding = 64;

private:
    std::uint8_t* RowFor(std::int32_t y);
    // Places the runs of line[0, length) while they are letters with plain decimal counts, with
    // the cells written straight into the band; returns where the general parser must go on.
    const char* PlaceFast(const char* line, std::size_t length);
    // PlaceText one line after the other, from p to end; returns where it stopped.
    const char* PlaceTextLines(const char* p, const char* end, std::size_t lineMax);

    CCellGrid& m_grid;
    RowBand m_band;
    bool m_bLoaded = false;
    std::int32_t m_layoutWidth;
    std::int64_t m_limit;
    std::int64_t m_k = 0;
    std::int64_t m_spillEnd = 0; // cells m_k .. m_spillEnd - 1 may hold what the fast parser wrote ahead
    std::uint8_t m_state = Empty;
};
