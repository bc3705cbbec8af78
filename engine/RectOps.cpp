/*
 * Edits rectangles of the grid a column at a time, because a column's cells lie side by side in
 * memory and can be set, copied or reversed as one run. The in-place operations first clip with
 * ClipToGrid and then rely on inclusive bounds that lie inside the grid. RotateInside goes through
 * the pattern functions instead: extract, turn, clear, paste. PastePattern works out its own
 * limits, since a pattern may hang off the grid and the occupied cells lost there must be counted.
 */
#include "RectOps.h"

#include "RandomFill.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A negative n would turn into a huge size, so the rectangle code deals with an empty rectangle
// before it calls this.
std::size_t Bytes(int n) { return static_cast<std::size_t>(n); }

// In And mode the pattern is only a mask and the grid's cell keeps its own state; in Or mode the
// pattern's state replaces the one below.
std::uint8_t Combine(std::uint8_t below, std::uint8_t cell, PasteMode mode)
{
    switch (mode) {
    case PasteMode::Copy:
        return cell;
    case PasteMode::Or:
        return cell != Empty ? cell : below;
    case PasteMode::Xor:
        if (cell == Empty)
            return below;
        return below == Empty ? cell : std::uint8_t(Empty);
    case PasteMode::And:
        return cell != Empty ? below : std::uint8_t(Empty);
    }
    return below;
}

} // namespace

CellRect ClipToGrid(const CCellGrid& grid, const CellRect& rect)
{
    return ClipRect(rect, grid.m_width, grid.m_height);
}

void ClearInside(CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipToGrid(grid, rect);
    if (r.IsEmpty())
        return;
    for (int x = r.left; x <= r.right; ++x)
        std::memset(grid.Column(x) + r.top, Empty, Bytes(r.Height()));
}

void ClearOutside(CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipToGrid(grid, rect);
    const int h = grid.m_height;
    for (int x = 0; x < grid.m_width; ++x) {
        std::uint8_t* column = grid.Column(x);
        // An empty clipped rectangle puts the whole grid outside, so every column is cleared in
        // full.
        if (r.IsEmpty() || x < r.left || x > r.right) {
            std::memset(column, Empty, Bytes(h));
            continue;
        }
        // The rows above and below the rectangle. With h = 10, top = 3 and bottom = 6, this clears
        // rows 0..2 and then 10 - 1 - 6 = 3 rows from row 7; at the grid's edge a length is 0.
        std::memset(column, Empty, Bytes(r.top));
        std::memset(column + r.bottom + 1, Empty, Bytes(h - 1 - r.bottom));
    }
}

void FillRandomInside(CCellGrid& grid, const CellRect& rect, std::int32_t percent)
{
    const CellRect r = ClipToGrid(grid, rect);
    if (r.IsEmpty())
        return;
    // The first cell is the rectangle's top-left one, but the stride is still the whole grid's, so
    // stepping by it lands on the same row of the next column.
    const CellColumns columns { grid.Column(r.left) + r.top, grid.Cells().Stride(),
        static_cast<std::uint64_t>(r.Height()) };
    FillRandomColumns(columns, r.Width(), percent);
}

void FlipInsideLR(CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipToGrid(grid, rect);
    if (r.IsEmpty())
        return;
    // Swaps column pairs from the outside in: for columns 2..6, 2 with 6 and 3 with 5, while the
    // middle column 4 stays.
    for (int a = r.left, b = r.right; a < b; ++a, --b)
        std::swap_ranges(grid.Column(a) + r.top, grid.Column(a) + r.bottom + 1, grid.Column(b) + r.top);
}

void FlipInsideUD(CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipToGrid(grid, rect);
    if (r.IsEmpty())
        return;
    for (int x = r.left; x <= r.right; ++x)
        std::reverse(grid.Column(x) + r.top, grid.Column(x) + r.bottom + 1);
}

CellRect TurnedRect(const CellRect& rect)
{
    const int w = rect.Width();
    const int h = rect.Height();
    // Integer division rounds towards zero. A 5 x 2 rectangle at (10, 10) moves by 3 / 2 = 1
    // column and -3 / 2 = -1 row to a 2 x 5 one at (11, 9); turning that moves it by -1 and 1,
    // back to (10, 10).
    const int left = rect.left + (w - h) / 2;
    const int top = rect.top + (h - w) / 2;
    return CellRect { left, top, left + h - 1, top + w - 1 };
}

RotateResult RotateInside(CCellGrid& grid, const CellRect& rect, bool bLeft)
{
    const CellRect r = ClipToGrid(grid, rect);
    if (r.IsEmpty())
        return { r, 0 };
    // Both copies are made before the grid changes.
    const CellPattern turned = RotatePattern(ExtractPattern(grid, r), bLeft);
    const CellRect to = TurnedRect(r);
    // Clearing has to come before the paste, since the two rectangles overlap and clearing
    // afterwards would wipe turned cells.
    ClearInside(grid, r);
    const std::int64_t cut = PastePattern(grid, turned, to.left, to.top, PasteMode::Copy);
    return { ClipToGrid(grid, to), cut };
}

std::optional<CellRect> LiveRectInside(const CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipToGrid(grid, rect);
    // Starts inside out, each bound just past the opposite side, so the first live cell found sets
    // all four.
    CellRect live { r.right + 1, r.bottom + 1, r.left - 1, r.top - 1 };
    bool any = false;
    for (int x = r.left; x <= r.right; ++x) {
        const std::uint8_t* column = grid.Column(x);
        for (int y = r.top; y <= r.bottom; ++y) {
            if (!IsLive(column[y]))
                continue;
            any = true;
            live.left = std::min(live.left, x);
            live.right = std::max(live.right, x);
            live.top = std::min(live.top, y);
            live.bottom = std::max(live.bottom, y);
        }
    }
    if (!any)
        return std::nullopt;
    return live;
}

CellPattern ExtractPattern(const CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipToGrid(grid, rect);
    if (r.IsEmpty())
        return {};
    // Sized by the clipped part, so for a rectangle that hangs off the grid, pattern cell (0, 0)
    // is the clipped corner, not the caller's.
    CellPattern pattern(r.Width(), r.Height());
    for (int x = r.left; x <= r.right; ++x)
        std::memcpy(pattern.Column(x - r.left), grid.Column(x) + r.top, Bytes(r.Height()));
    return pattern;
}

std::int64_t PastePattern(
    CCellGrid& grid, const CellPattern& pattern, std::int32_t x, std::int32_t y, PasteMode mode)
{
    // In 64 bits: a position near the ends of the 32-bit range plus the pattern's size.
    const std::int64_t x0 = std::max<std::int64_t>(0, x);
    const std::int64_t y0 = std::max<std::int64_t>(0, y);
    const std::int64_t x1 = std::min<std::int64_t>(grid.m_width, std::int64_t(x) + pattern.width);
    const std::int64_t y1 = std::min<std::int64_t>(grid.m_height, std::int64_t(y) + pattern.height);
    // With grid height 10 and a pattern of 5 rows, y = -2 gives rows 2..4 and y = 8 gives rows
    // 0..1. Wholly off the grid, the clamps make the range empty: 5..5 above, 0..0 below, so the
    // two counts in the loop still cover the pattern's column exactly once.
    const std::int64_t rowsBegin = std::clamp<std::int64_t>(y0 - y, 0, pattern.height); // pattern rows
    const std::int64_t rowsEnd = std::clamp<std::int64_t>(y1 - y, rowsBegin, pattern.height); // inside
    const auto occupied = [](const std::uint8_t* from, std::int64_t begin, std::int64_t end) {
        return std::count_if(from + begin, from + end, [](std::uint8_t c) { return c != Empty; });
    };
    std::int64_t cut = 0;
    for (std::int32_t px = 0; px < pattern.width; ++px) {
        const std::uint8_t* from = pattern.Column(px);
        const std::int64_t gx = std::int64_t(x) + px;
        if (gx < x0 || gx >= x1) {
            cut += occupied(from, 0, pattern.height);
            continue;
        }
        cut += occupied(from, 0, rowsBegin) + occupied(from, rowsEnd, pattern.height);
        std::uint8_t* to = grid.Column(static_cast<std::int32_t>(gx)) + (y + rowsBegin);
        // Copy takes Empty cells too, so the run can be copied whole without looking at the cells
        // below.
        if (mode == PasteMode::Copy) {
            std::memcpy(to, from + rowsBegin, static_cast<std::size_t>(rowsEnd - rowsBegin));
            continue;
        }
        for (std::int64_t py = rowsBegin; py < rowsEnd; ++py, ++to)
            *to = Combine(*to, from[py], mode);
    }
    return cut;
}

CellPattern FlipPatternLR(const CellPattern& pattern)
{
    CellPattern out(pattern.width, pattern.height);
    for (std::int32_t x = 0; x < pattern.width; ++x)
        std::memcpy(out.Column(x), pattern.Column(pattern.width - 1 - x), Bytes(pattern.height));
    return out;
}

CellPattern FlipPatternUD(const CellPattern& pattern)
{
    CellPattern out = pattern;
    for (std::int32_t x = 0; x < out.width; ++x)
        std::reverse(out.Column(x), out.Column(x) + out.height);
    return out;
}

CellPattern RotatePattern(const CellPattern& pattern, bool bLeft)
{
    const std::int32_t w = pattern.width;
    const std::int32_t h = pattern.height;
    CellPattern out(h, w);
    // As the grid's turns: left, new(i, j) = old(w - 1 - j, i); right, new(i, j) = old(j, h - 1 - i).
    for (std::int32_t x = 0; x < w; ++x) {
        const std::uint8_t* from = pattern.Column(x);
        for (std::int32_t y = 0; y < h; ++y) {
            // In a 3 x 2 pattern the top-left cell (0, 0) goes to (0, 2), the bottom left, on a
            // left turn, and to (1, 0), the top right, on a right turn.
            if (bLeft)
                out.Set(y, w - 1 - x, static_cast<CellState>(from[y]));
            else
                out.Set(h - 1 - y, x, static_cast<CellState>(from[y]));
        }
    }
    return out;
}
