// The source of tile copies: the strip of the current cell size, "selected" so that a cell is
// drawn by copying its tile's pixel rows straight into a back buffer, one memcpy per row.
#pragma once

#include <QImage>

class CBackBufferDC;

class CTileDC {
public:
    // The strip must outlive this object. A null strip makes every copy do nothing.
    CTileDC(const QImage* pStrip, int nCellSize);

    int CellSize() const { return m_nCellSize; }
    bool IsNull() const { return m_pStrip == nullptr || m_pStrip->isNull(); }

    // Copies the tile of `state` in strip row `row` (0 plain, 1 with the grid line) to (x, y)
    // of the buffer; the part outside the buffer is clipped.
    void Copy(CBackBufferDC& dst, int x, int y, int state, int row) const;
    // The same into a whole column of cells: cells[0..count) at (x, y), (x, y + c), ...
    // The caller keeps the column inside the buffer.
    void CopyColumn(CBackBufferDC& dst, int x, int y, const unsigned char* cells, int count, int row) const;

private:
    const QImage* m_pStrip;
    int m_nCellSize;
};
