// Small helpers for the format tests: documents in memory and grids from letters.
#pragma once

#include "CCellGrid.h"
#include "DocumentText.h"

#include <string>

// The letter of a cell state in the document format, A to E.
inline char Letter(int state) { return static_cast<char>('A' + state); }

// The first `count` cells in row-major order as letters.
inline std::string RowMajorLetters(const CCellGrid& grid, std::size_t count)
{
    std::string out;
    for (std::size_t k = 0; k < count && k < std::size_t(grid.m_width) * grid.m_height; ++k)
        out += Letter(grid.GetCell(static_cast<int>(k % grid.m_width), static_cast<int>(k / grid.m_width)));
    return out;
}

inline std::string FlagText(const std::uint8_t (&flags)[9])
{
    std::string s;
    for (auto f : flags)
        s += f ? '1' : '0';
    return s;
}
