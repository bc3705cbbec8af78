// A rectangle of cells apart from any grid: a selection copied out, the clipboard's pattern, the
// floating paste. Any size from 0 x 0 up to the largest grid's (no 16-cell minimum, no border
// ring); cells column by column like the grid's, cell (x, y) at x * height + y.
#pragma once

#include "CellTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct CellPattern {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> cells;

    CellPattern() = default;
    // All Empty. Throws std::bad_alloc.
    CellPattern(std::int32_t w, std::int32_t h)
        : width(w)
        , height(h)
        , cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Empty)
    {
    }

    CellState At(std::int32_t x, std::int32_t y) const { return static_cast<CellState>(cells[Index(x, y)]); }
    void Set(std::int32_t x, std::int32_t y, CellState state) { cells[Index(x, y)] = state; }
    const std::uint8_t* Column(std::int32_t x) const { return cells.data() + Index(x, 0); }
    std::uint8_t* Column(std::int32_t x) { return cells.data() + Index(x, 0); }
    bool operator==(const CellPattern&) const = default;

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const
    {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(height) + static_cast<std::size_t>(y);
    }
};
