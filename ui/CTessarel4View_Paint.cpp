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
#include <bit>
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
        // What changed so far is in this picture; the summary follows it.
        TakeChanges();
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
        m_rcBufferUnits = QRect(i0, j0, std::max(i1 - i0, 0), std::max(j1 - j0, 0));
        m_pBufferGrid = m_pGrid.get();
        m_bBufferCurrent = true;
        ++m_nFullDraws;
    } else if (!IsPartialPaint()) {
        // The window may have scrolled or been uncovered meanwhile: the next change redraws all.
        m_bBufferCurrent = false;
    }
    const QRect image(m_ptBufferOrigin + m_ptMargin, m_pBackBuffer->m_bitmap.size());
    if (!m_ptMargin.isNull()) {
        // A centred grid leaves a frame of the window that the back buffer does not cover.
        for (const QRect& rect : QRegion(QRect(scroll, GetClientRect().size())) - QRegion(image))
            dc.fillRect(rect, Qt::black);
    }
    if (IsPartialPaint()) {
        // Only the pieces asked for: the raster engine would otherwise walk the whole picture
        // against the clip.
        for (const QRect& rect : PaintRegion()) {
            const QRect target = rect.translated(scroll) & image;
            dc.drawImage(target.topLeft(), m_pBackBuffer->m_bitmap, target.translated(-image.topLeft()));
        }
    } else {
        dc.drawImage(image.topLeft(), m_pBackBuffer->m_bitmap);
    }
    // The selection and the floating paste are drawn over the picture, never into it.
    DrawOverlay(dc);
}

bool CTessarel4View::TakeChanges()
{
    CCellGrid& grid = *m_pGrid;
    const bool some = grid.TakeChangedTiles(m_changedTiles);
    // The summary stays in step only while it is in step with the grid as last taken.
    if (m_bSummaryStale || m_pSummaryGrid != &grid || !m_summary.IsBuilt()
        || m_summary.LevelWidth(0) != grid.m_width || m_summary.LevelHeight(0) != grid.m_height)
        return some;
    if (!some) {
        m_bSummaryStale = true;
        return some;
    }
    if (!m_changedTiles.empty()) {
        // Tile by tile while the paint reads the kept levels and few cells changed: a tile costs
        // some 5 microseconds (its 64 columns are as many cache misses in a large grid), so past
        // a sixty-fourth of the grid a rebuild on all threads is sooner. At the other scales the
        // summary waits until it is needed.
        std::int64_t cells = 0;
        for (const CellRect& tile : m_changedTiles)
            cells += tile.Cells();
        const bool kept = m_nCellSize < 0
            && std::countr_zero(unsigned(-m_nCellSize))
                >= CCellSummary::FirstLevelFor(grid.m_width, grid.m_height);
        if (!kept || cells > std::int64_t(grid.m_width) * grid.m_height / 64) {
            m_bSummaryStale = true;
            return some;
        }
        for (const CellRect& tile : m_changedTiles)
            m_summary.UpdateRect(grid, tile);
    }
    m_nSummaryGeneration = grid.m_generation;
    return some;
}

void CTessarel4View::InvalidateChanges()
{
    if (IsGridBusy())
        return;
    const bool some = TakeChanges();
    const QRect units = m_rcBufferUnits;
    const auto full = [this] {
        m_rgnChanged = QRegion(GetClientRect());
        Invalidate(false);
    };
    if (!some || !m_bBufferCurrent || m_pBufferGrid != m_pGrid.get() || !m_pTileDC || !m_pBackBuffer
        || units.isEmpty()) {
        full();
        return;
    }
    // The tiles' units in the back buffer, in tile order: a run of tiles down a tile column
    // becomes one rectangle, and below one pixel a cell the tiles that share blocks are drawn once.
    const int k = m_nCellSize > 0 ? 0 : std::countr_zero(unsigned(-m_nCellSize));
    std::vector<QRect> rects;
    std::int64_t area = 0;
    for (const CellRect& tile : m_changedTiles) {
        const QRect unit
            = QRect(QPoint(tile.left >> k, tile.top >> k), QPoint(tile.right >> k, tile.bottom >> k)) & units;
        if (unit.isEmpty())
            continue;
        if (!rects.empty()) {
            QRect& last = rects.back();
            if (last.contains(unit))
                continue;
            if (last.left() == unit.left() && last.right() == unit.right() && unit.top() <= last.bottom() + 1
                && unit.bottom() >= last.top() - 1) {
                area -= std::int64_t(last.width()) * last.height();
                last |= unit;
                area += std::int64_t(last.width()) * last.height();
                continue;
            }
        }
        rects.push_back(unit);
        area += std::int64_t(unit.width()) * unit.height();
    }
    // Most of the window: one pass over all of it costs less than the pieces.
    if (2 * area > std::int64_t(units.width()) * units.height()) {
        full();
        return;
    }
    const int c = std::max(m_nCellSize, 1);
    const int row = m_bDrawLine ? 1 : 0;
    const QPoint toClient = m_ptBufferOrigin + m_ptMargin - GetDeviceScrollPosition();
    QRegion region;
    QRect bounds;
    for (const QRect& unit : rects) {
        std::ptrdiff_t stride = 0;
        const std::uint8_t* first = UnitColumns(unit.x(), unit.y(), unit.width(), unit.height(), stride);
        const QPoint at = (unit.topLeft() - units.topLeft()) * c;
        m_pTileDC->CopyCells(*m_pBackBuffer, at.x(), at.y(), first, stride, unit.width(), unit.height(), row);
        const QRect pixels(at + toClient, unit.size() * c);
        bounds |= pixels;
        // A region of many pieces costs more to build than the copy of their bounds saves.
        if (rects.size() <= 64)
            region += pixels;
    }
    m_rgnChanged = rects.size() <= 64 ? region : QRegion(bounds);
    m_rgnChanged &= GetClientRect();
    if (!m_rgnChanged.isEmpty())
        UpdateRegion(m_rgnChanged);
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
