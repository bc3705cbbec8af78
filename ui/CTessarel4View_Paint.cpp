// The paint and the single-cell draw: tiles copied from the strip into the back buffer, then
// the back buffer onto the window in one copy.
#include "CTessarel4View.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"
#include "CTileDC.h"

#include <QPainter>

#include <algorithm>
#include <cstddef>

void CTessarel4View::OnDraw(QPainter& dc)
{
    if (!m_pBackBuffer)
        return;
    const int c = m_nCellSize;
    if (c <= 0)
        return;
    const QPoint scroll = GetDeviceScrollPosition();
    const int x0 = c * (scroll.x() / c);
    const int y0 = c * (scroll.y() / c);
    // A paint asked for by DrawCell alone finds the back buffer up to date already.
    if (!IsPartialPaint() && m_pTileDC) {
        const QRect client = GetClientRect();
        const int i0 = x0 / c;
        const int j0 = y0 / c;
        const int i1 = std::min(client.width() / c + i0 + 2, m_pGrid->m_width);
        const int j1 = std::min(client.height() / c + j0 + 2, m_pGrid->m_height);
        const int row = m_bDrawLine ? 1 : 0;
        if (i1 > i0 && j1 > j0) {
            // Column i0 + 1 exists even at the right edge: the grid keeps a border column there.
            // Through the const grid: a writable column would tell the step that cells changed.
            const CCellGrid& grid = *m_pGrid;
            const std::ptrdiff_t stride = grid.Column(i0 + 1) - grid.Column(i0);
            m_pTileDC->CopyCells(*m_pBackBuffer, 0, 0, grid.Column(i0) + j0, stride, i1 - i0, j1 - j0, row);
        }
        m_ptBufferOrigin = QPoint(x0, y0);
    }
    dc.drawImage(m_ptBufferOrigin, m_pBackBuffer->m_bitmap);
}

void CTessarel4View::DrawCell(int x, int y, int state)
{
    if (!m_pTileDC || !m_pBackBuffer)
        return;
    const int c = m_nCellSize;
    const QPoint scroll = GetDeviceScrollPosition();
    const QRect onWindow(x * c - scroll.x(), y * c - scroll.y(), c, c);
    if (!onWindow.intersects(GetClientRect()))
        return;
    // Qt draws on a window only inside a paint: put the tile where the back buffer holds the
    // cell and repaint just that square at once.
    m_pTileDC->Copy(*m_pBackBuffer, x * c - m_ptBufferOrigin.x(), y * c - m_ptBufferOrigin.y(), state,
        m_bDrawLine ? 1 : 0);
    RedrawRect(onWindow);
}
