// A few whole rows of a grid copied out row by row. The grid is stored column by column, so the
// file formats, which go row by row, read and write it through a band to touch each column's
// memory once per band instead of once per cell.
#pragma once

#include "CCellGrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class RowBand {
public:
    // About this many bytes of rows, in whole tiles of 128 rows where the grid has them.
    static constexpr std::size_t kDefaultBytes = std::size_t(1) << 21;

    explicit RowBand(CCellGrid& grid, std::size_t bytes = kDefaultBytes);
    // For reading only; Store must not be called.
    explicit RowBand(const CCellGrid& grid);

    // Makes rows first .. first + Rows() - 1 (cut at the grid's height) the band's content.
    void Load(std::int32_t first);
    // Makes rows first .. first + Rows() - 1 the band's content as Empty cells, without reading the
    // grid: for a writer that fills rows it has not touched yet.
    void LoadEmpty(std::int32_t first);
    // Writes the band back into the grid.
    void Store();

    std::int32_t First() const { return m_first; }
    std::int32_t Count() const { return m_count; }
    bool Holds(std::int32_t y) const { return y >= m_first && y < m_first + m_count; }
    // At least kRowPadding bytes after each row's last cell are the band's own scratch: vector
    // code may write there, Store never reads them.
    static constexpr std::size_t kRowPadding = 64;
    std::uint8_t* Row(std::int32_t y)
    {
        return m_cells.data() + static_cast<std::size_t>(y - m_first) * m_stride;
    }

private:
    // Between the grid's columns and the band's rows, in either direction.
    template <bool kIntoBand> void Copy();

    template <bool kIntoBand> std::uint8_t* GridColumn(std::int32_t x) const;
    CCellGrid* m_pGrid;
    std::int32_t m_width;
    std::size_t m_stride; // bytes from row to row: no power of two, so a tile's rows don't share cache sets
    std::int32_t m_rows;
    std::int32_t m_first = 0;
    std::int32_t m_count = 0;
    std::vector<std::uint8_t> m_cells;
};
