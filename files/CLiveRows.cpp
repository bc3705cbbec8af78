/*
 * Collects rows of live cells as bits in the shared pool m_bits while tracking their bounding box,
 * then draws them into a grid made for that box. The order is BeginRow, SetLive with rising i,
 * EndRow for each row; Finish comes last and closes a row still open. Rows without a live cell are
 * dropped, so they do not widen the box.
 */
#include "CLiveRows.h"

#include "CCellGrid.h"
#include "PatternGrid.h"

#include <algorithm>

void CLiveRows::BeginRow(std::int64_t x, std::int64_t y, int line)
{
    m_row = Row { x, y, m_bits.size(), 0, 0 };
    m_bAny = false;
    m_nLine = line;
}

void CLiveRows::SetLive(std::size_t i)
{
    // The pool grows only as far as the last live cell: i = 70 sets bit 6 of the row's second
    // word.
    const std::size_t word = m_row.offset + i / 64;
    if (word >= m_bits.size())
        m_bits.resize(word + 1, 0);
    m_bits[word] |= std::uint64_t(1) << (i % 64);
    if (!m_bAny)
        m_row.first = i;
    m_row.last = i;
    m_bAny = true;
}

void CLiveRows::EndRow()
{
    if (!m_bAny)
        return;
    const std::int64_t left = m_row.x + static_cast<std::int64_t>(m_row.first);
    const std::int64_t right = m_row.x + static_cast<std::int64_t>(m_row.last);
    if (m_rows.empty()) {
        m_minX = left;
        m_maxX = right;
        m_minY = m_maxY = m_row.y;
    } else {
        m_minX = std::min(m_minX, left);
        m_maxX = std::max(m_maxX, right);
        m_minY = std::min(m_minY, m_row.y);
        m_maxY = std::max(m_maxY, m_row.y);
    }
    m_rows.push_back(m_row);
    // Span is one less than the side, hence >=: at a limit of 100, columns 0 to 99 pass and 0 to
    // 100 do not.
    if (m_nTooLargeLine == 0
        && (Span(m_minX, m_maxX) >= static_cast<std::uint64_t>(m_limit)
            || Span(m_minY, m_maxY) >= static_cast<std::uint64_t>(m_limit)))
        m_nTooLargeLine = m_nLine;
    m_bAny = false;
}

void CLiveRows::Finish(ReadPattern& result, const std::string& file)
{
    EndRow();
    if (m_rows.empty()) {
        result.pGrid = NewPatternGrid(0, 0);
        result.left = result.top = result.width = result.height = 0;
        return;
    }
    const auto width = Span(m_minX, m_maxX) + 1;
    const auto height = Span(m_minY, m_maxY) + 1;
    CheckPatternBox(file, m_nTooLargeLine, width, height, m_limit);
    result.pGrid = NewPatternGrid(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
    CCellGrid& grid = *result.pGrid;
    for (const Row& row : m_rows) {
        const auto gy = static_cast<std::int32_t>(row.y - m_minY);
        // Can be negative, but base + i is not: with m_minX 0, a row from x = -5 has its first
        // live character at 5 or later.
        const std::int64_t base = row.x - m_minX;
        for (std::size_t i = row.first; i <= row.last; ++i)
            if (m_bits[row.offset + i / 64] >> (i % 64) & 1)
                grid.SetCell(static_cast<std::int32_t>(base + static_cast<std::int64_t>(i)), gy, Newborn);
    }
    result.left = m_minX;
    result.top = m_minY;
    result.width = static_cast<std::int64_t>(width);
    result.height = static_cast<std::int64_t>(height);
}
