// The source of tile copies: the strip of the current cell size, "selected" so that a cell is
// drawn by copying its tile's pixel rows straight into a back buffer.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

class CBackBufferDC;

class CTileDC {
public:
    // The strip must outlive this object and stay unchanged. A null strip makes every copy do
    // nothing.
    CTileDC(const QImage* pStrip, int nCellSize);

    int CellSize() const { return m_nCellSize; }
    bool IsNull() const { return m_pStrip == nullptr || m_pStrip->isNull(); }

    // Copies the tile of `state` in strip row `row` (0 plain, 1 with the grid line) to (x, y)
    // of the buffer; the part outside the buffer is clipped.
    void Copy(CBackBufferDC& dst, int x, int y, int state, int row) const;
    // Draws a block of cells, `columns` columns of `rows` cells each, column k's first cell at
    // first[k * stride] (a column-major grid), with the first tile at (x, y) of the buffer.
    // States above the last one show the last tile. The caller keeps the block inside the
    // buffer. Walks the block in bands of rows so that the buffer is written line by line. At
    // cell size 1 the strip's first five pixels of `row` are a palette, eight cells a store.
    void CopyCells(CBackBufferDC& dst, int x, int y, const std::uint8_t* first, std::ptrdiff_t stride,
        int columns, int rows, int row);

    // CopyCells writes with AVX2 where the processor has it; tests and benchmarks can turn
    // that off (the pixels are the same either way).
    static bool Avx2Available();
    void UseAvx2(bool on);
    bool UsesAvx2() const { return m_bAvx2; }

private:
    const QImage* m_pStrip;
    int m_nCellSize;
    bool m_bAvx2;
    // At cell size 2, a tile row is only 8 bytes: for each strip row and pixel row, the 16
    // bytes of two cells side by side, entry (left state) * 8 + (right state).
    std::vector<std::uint8_t> m_pairs;
    // Scratch of CopyCells, kept between paints: one band's states, row by row, and one
    // row's byte offsets into the tile rows.
    std::vector<std::uint8_t> m_band;
    std::vector<std::uint16_t> m_offsets;
};
