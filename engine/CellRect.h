// A rectangle of cells, inclusive at both ends, and its overlap with a grid.
#pragma once

#include <algorithm>
#include <cstdint>

struct CellRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool IsEmpty() const { return right < left || bottom < top; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    std::int64_t Cells() const { return IsEmpty() ? 0 : std::int64_t(Width()) * Height(); }
    bool operator==(const CellRect&) const = default;
};

// The rectangle spanned by two corner cells given in any order.
inline CellRect RectOfCorners(int x0, int y0, int x1, int y1)
{
    return CellRect { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
}

// The part of rect inside a width x height grid; empty (IsEmpty) when they do not meet.
inline CellRect ClipRect(const CellRect& rect, int width, int height)
{
    return CellRect { std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width - 1),
        std::min(rect.bottom, height - 1) };
}
