// The live cells of a text pattern (plaintext rows, Life 1.05 blocks) gathered row by row while
// the pattern's box is not yet known: each row as one bit per character, in one pool, so memory
// stays an eighth of the file's cell characters. Finish then makes the pattern's own grid.
#pragma once

#include "PatternFile.h"

#include <cstdint>
#include <string>
#include <vector>

class CLiveRows {
public:
    // maxSide: the largest side of the box accepted.
    explicit CLiveRows(std::int32_t maxSide)
        : m_limit(maxSide)
    {
    }

    // A row whose first character is the cell at file column x, row y (|x|, |y| within
    // kPatternCoordinateLimit); line is its line number for messages.
    void BeginRow(std::int64_t x, std::int64_t y, int line);
    // Character i of the row is a live cell (i below CPatternLines::kMaxLine).
    void SetLive(std::size_t i);
    void EndRow();

    bool Empty() const { return m_rows.empty(); }

    // Checks the box against the limit (CPatternError naming the line that made it too large),
    // makes the grid and fills pGrid, left, top, width and height of the result.
    void Finish(ReadPattern& result, const std::string& file);

private:
    struct Row {
        std::int64_t x;
        std::int64_t y;
        std::size_t offset; // first word in m_bits
        std::size_t first; // live characters first..last
        std::size_t last;
    };

    std::vector<std::uint64_t> m_bits;
    std::vector<Row> m_rows;
    Row m_row {};
    bool m_bAny = false;
    std::int64_t m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
    int m_nLine = 0;
    int m_nTooLargeLine = 0; // the first line with which the box became larger than the limit
    std::int32_t m_limit;
};
