// A compressed copy of a rectangle of a grid's cells and, for the whole grid, of its settings
// (size, topology, rule, generation, density), for the undo history. Each column is coded in
// 64-cell chunks as whichever is smallest: a run of chunks of one state, a bit map of one state
// over Empty, a short list of the live cells, or 2 or 4 bits a cell. Empty space costs almost
// nothing and a random soup about one bit a cell. Bands of columns are coded and decoded on the
// step's threads.
#pragma once

#include "CellTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CCellGrid;

class CGridSnapshot {
public:
    // The whole grid with its settings. Throws std::bad_alloc.
    explicit CGridSnapshot(const CCellGrid& grid);
    // The cells of columns x..x+w-1, rows y..y+h-1 (clipped to the grid); no settings.
    CGridSnapshot(const CCellGrid& grid, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    // Puts the copied cells (and settings) back exactly. A whole-grid copy resizes the grid
    // first; an area copy needs the grid to be at least as large as when it was made. Throws
    // std::bad_alloc only from the resize, leaving the grid as it was.
    void Restore(CCellGrid& grid) const;
    // True when `grid` holds exactly what was copied (for a whole-grid copy, its settings too).
    bool Matches(const CCellGrid& grid) const;

    bool IsWholeGrid() const { return m_bWhole; }
    std::int32_t X() const { return m_x; }
    std::int32_t Y() const { return m_y; }
    std::int32_t Width() const { return m_w; }
    std::int32_t Height() const { return m_h; }
    // Bytes held, coded cells and bookkeeping.
    std::size_t Bytes() const;

private:
    void Encode(const CCellGrid& grid);

    bool m_bWhole = false;
    std::int32_t m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    // Settings of a whole-grid copy.
    Topology m_topology = Plain;
    std::int32_t m_generation = 0;
    std::uint8_t m_born[9] = {};
    std::uint8_t m_survive[9] = {};
    double m_density = 0.0;
    // One coded stream per band of columns; band b holds columns m_bandStart[b]..m_bandStart[b+1]-1.
    std::vector<std::int32_t> m_bandStart;
    std::vector<std::vector<std::uint8_t>> m_bands;
};
