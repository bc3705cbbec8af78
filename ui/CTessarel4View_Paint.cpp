// The paint and the single-cell draw: tiles copied from the strip into the back buffer, then
// the back buffer onto the window in one copy, then the selection's outline and the floating
// paste over it. At one pixel a cell and below, the "tiles" are single pixels of the cells, or of
// the blocks' summary.
#include "CTessarel4View.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"
#include "CTileDC.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstddef>

void CTessarel4View::OnDraw(QPainter& dc)
{
    if (!m_pBackBuffer)
        return;
    const int c = std::max(m_nCellSize, 1);
    const QPoint scroll = GetDeviceScrollPosition();
    const int x0 = c * (scroll.x() / c);
    const int y0 = c * (scroll.y() / c);
    // A paint asked for by DrawCell alone finds the back buffer up to date already; while the
    // worker owns the grid it shows the last whole generation drawn into it.
    if (!IsPartialPaint() && m_pTileDC && !IsGridBusy()) {
        const QRect client = GetClientRect();
        // Units: cells, or below one pixel a cell the blocks that one pixel shows.
        const int unitsWide = PixelsFor(m_pGrid->m_width, std::min(m_nCellSize, 1));
        const int unitsHigh = PixelsFor(m_pGrid->m_height, std::min(m_nCellSize, 1));
        const int i0 = x0 / c;
        const int j0 = y0 / c;
        const int i1 = std::min(client.width() / c + i0 + 2, unitsWide);
        const int j1 = std::min(client.height() / c + j0 + 2, unitsHigh);
        const int row = m_bDrawLine ? 1 : 0;
        if (i1 > i0 && j1 > j0) {
            std::ptrdiff_t stride = 0;
            const std::uint8_t* first = UnitColumns(i0, j0, i1 - i0, j1 - j0, stride);
            m_pTileDC->CopyCells(*m_pBackBuffer, 0, 0, first, stride, i1 - i0, j1 - j0, row);
        }
        m_ptBufferOrigin = QPoint(x0, y0);
    }
    const QRect image(m_ptBufferOrigin + m_ptMargin, m_pBackBuffer->m_bitmap.size());
    if (!m_ptMargin.isNull()) {
        // A centred grid leaves a frame of the window that the back buffer does not cover.
        for (const QRect& rect : QRegion(QRect(scroll, GetClientRect().size())) - QRegion(image))
            dc.fillRect(rect, Qt::black);
    }
    dc.drawImage(image.topLeft(), m_pBackBuffer->m_bitmap);
    // The selection and the floating paste are drawn over the picture, never into it.
    DrawOverlay(dc);
}

void CTessarel4View::DrawCell(int x, int y, int state)
{
    if (!m_pTileDC || !m_pBackBuffer)
        return;
    const QRect onWindow = RectFromCell(QPoint(x, y));
    if (!onWindow.intersects(GetClientRect()))
        return;
    // Qt draws on a window only inside a paint: put the tile where the back buffer holds the
    // cell and repaint just that square at once.
    const QPoint inBuffer = onWindow.topLeft() + GetDeviceScrollPosition() - m_ptMargin - m_ptBufferOrigin;
    m_pTileDC->Copy(*m_pBackBuffer, inBuffer.x(), inBuffer.y(), state, m_bDrawLine ? 1 : 0);
    RedrawRect(onWindow);
}
