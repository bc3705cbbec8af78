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

    // Copies a cell line of the given length to out (which has room for length + kPlainPadding
    // bytes) and NUL-terminates it there; true when it is plain: a letter A..E first, then only
    // letters A..E and digits. Such lines can go to PlaceLines.
    static bool CopyPlainLine(const char* line, std::size_t length, char* out);
    static constexpr std::size_t kPlainPadding = 80;
    // Places a block of plain lines, each NUL-terminated and stored one after the other in
    // text[0, size), with at least kPlainPadding NULs after the last: exactly what PlaceLine on
    // each line in turn does. The block is cut into up to `parts` pieces of whole lines whose
    // cells are counted and then placed on the thread pool, each piece into its own cells of the
    // band; a piece that would reach past the band or the grid is placed line by line.
    void PlaceLines(const char* text, std::size_t size, int parts);

private:
    std::uint8_t* RowFor(std::int32_t y);
    // Places the runs of line[0, length) while they are letters with plain decimal counts, with
    // the cells written straight into the band; returns where the general parser must go on.
    const char* PlaceFast(const char* line, std::size_t length);

    CCellGrid& m_grid;
    RowBand m_band;
    bool m_bLoaded = false;
    std::int32_t m_layoutWidth;
    std::int64_t m_limit;
    std::int64_t m_k = 0;
    std::int64_t m_spillEnd = 0; // cells m_k .. m_spillEnd - 1 may hold what the fast parser wrote ahead
    std::uint8_t m_state = Empty;
};
