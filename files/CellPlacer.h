// Lays the runs of a document's cell lines into a grid: cell k is (k mod layoutWidth,
// k div layoutWidth), written only when inside the grid, through a band of rows that is written
// back when the placer goes. Counts are 64-bit and stop at the grid's last row.
#pragma once

#include "CCellGrid.h"
#include "RowBand.h"

#include <cstdint>

class CellPlacer {
public:
    CellPlacer(CCellGrid& grid, std::int32_t layoutWidth);
    ~CellPlacer();
    CellPlacer(const CellPlacer&) = delete;
    CellPlacer& operator=(const CellPlacer&) = delete;

    // No cell left to place inside the grid.
    bool Full() const { return m_k >= m_limit; }
    void Place(std::uint8_t state, std::int64_t count);

private:
    std::uint8_t* RowFor(std::int32_t y);

    CCellGrid& m_grid;
    RowBand m_band;
    bool m_bLoaded = false;
    std::int32_t m_layoutWidth;
    std::int64_t m_limit;
    std::int64_t m_k = 0;
};
