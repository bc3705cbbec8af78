#include "CTileDC.h"

#include "CBackBufferDC.h"
#include "CellTypes.h"

#include <algorithm>
#include <cstring>

CTileDC::CTileDC(const QImage* pStrip, int nCellSize)
    : m_pStrip(pStrip)
    , m_nCellSize(nCellSize)
{
}

void CTileDC::Copy(CBackBufferDC& dst, int x, int y, int state, int row) const
{
    if (IsNull() || state < 0 || state >= kCellStateCount)
        return;
    const int c = m_nCellSize;
    const int x0 = std::max(x, 0), x1 = std::min(x + c, dst.m_nWidth);
    const int y0 = std::max(y, 0), y1 = std::min(y + c, dst.m_nHeight);
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(QRgb);
    for (int py = y0; py < y1; ++py) {
        const QRgb* src = reinterpret_cast<const QRgb*>(m_pStrip->constScanLine(row * c + (py - y)))
            + state * c + (x0 - x);
        QRgb* out = reinterpret_cast<QRgb*>(dst.m_bitmap.scanLine(py)) + x0;
        std::memcpy(out, src, bytes);
    }
}

void CTileDC::CopyColumn(
    CBackBufferDC& dst, int x, int y, const unsigned char* cells, int count, int row) const
{
    if (IsNull())
        return;
    const int c = m_nCellSize;
    const qsizetype dstStride = dst.m_bitmap.bytesPerLine();
    const qsizetype srcStride = m_pStrip->bytesPerLine();
    uchar* out = dst.m_bitmap.bits() + static_cast<qsizetype>(y) * dstStride + static_cast<qsizetype>(x) * 4;
    const uchar* tiles = m_pStrip->constBits() + static_cast<qsizetype>(row * c) * srcStride;
    if (c == 2) {
        // The whole-window case at the smallest size: two 8-byte rows per cell.
        for (int j = 0; j < count; ++j, out += 2 * dstStride) {
            const unsigned state = std::min<unsigned>(cells[j], kCellStateCount - 1);
            const uchar* src = tiles + state * 2 * 4;
            std::memcpy(out, src, 8);
            std::memcpy(out + dstStride, src + srcStride, 8);
        }
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(c) * 4;
    for (int j = 0; j < count; ++j) {
        const unsigned state = std::min<unsigned>(cells[j], kCellStateCount - 1);
        const uchar* src = tiles + state * bytes;
        for (int py = 0; py < c; ++py, out += dstStride, src += srcStride)
            std::memcpy(out, src, bytes);
    }
}
