// The view's scales, the cell <-> pixel mapping, the zoom commands, the wheel, panning by keys
// and by the middle button, and the block summary that the zoomed-out paint reads.
#include "CTessarel4View.h"

#include "CCellGrid.h"
#include "CMainFrame.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>

#include <algorithm>

namespace {

// Floor division for the pixels left of or above a centred grid.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// log2 of a power of two.
int Log2(int n)
{
    int k = 0;
    while ((1 << (k + 1)) <= n)
        ++k;
    return k;
}

} // namespace

int CTessarel4View::ZoomedIn(int scale)
{
    if (scale == -2)
        return 1;
    if (scale < 0)
        return scale / 2;
    return std::min(scale * 2, kLargestCellSize);
}

int CTessarel4View::ZoomedOut(int scale)
{
    if (scale == 1)
        return -2;
    if (scale < 0)
        return std::max(scale * 2, -kMostCellsPerPixel);
    return scale / 2;
}

int CTessarel4View::PixelsFor(int cells, int scale)
{
    if (scale > 0)
        return cells * scale;
    return (cells - scale - 1) / -scale;
}

QPoint CTessarel4View::LogicalFromCell(QPoint cell) const
{
    const int c = m_nCellSize;
    if (c > 0)
        return cell * c;
    return QPoint(FloorDiv(cell.x(), -c), FloorDiv(cell.y(), -c));
}

QPoint CTessarel4View::CellFromPoint(QPoint point) const
{
    const int c = m_nCellSize;
    const QPoint logical = point + GetDeviceScrollPosition() - m_ptMargin;
    if (c > 0)
        return QPoint(FloorDiv(logical.x(), c), FloorDiv(logical.y(), c));
    return logical * -c;
}

QRect CTessarel4View::RectFromCell(QPoint cell) const
{
    const int side = std::max(m_nCellSize, 1);
    return QRect(LogicalFromCell(cell) - GetDeviceScrollPosition() + m_ptMargin, QSize(side, side));
}

int CTessarel4View::FittingScale(QSize cells, QSize client)
{
    int scale = kLargestCellSize;
    while (scale != -kMostCellsPerPixel
        && (PixelsFor(cells.width(), scale) > client.width()
            || PixelsFor(cells.height(), scale) > client.height()))
        scale = ZoomedOut(scale);
    return scale;
}

void CTessarel4View::ZoomTo(int scale, QPoint anchor)
{
    // The grid point under the anchor, in cells with a fraction, before and after.
    const int before = m_nCellSize;
    const QPointF logical = anchor + GetDeviceScrollPosition() - m_ptMargin;
    const QPointF cell = before > 0 ? logical / before : logical * -before;
    m_nCellSize = scale;
    m_bCentred = true;
    Layout();
    // Floored, so that the pixel under the anchor shows the same cell (or the block holding it).
    const QPointF after = scale > 0 ? cell * scale : cell / -scale;
    ScrollToPosition(QPoint(qFloor(after.x()) - anchor.x(), qFloor(after.y()) - anchor.y()) + m_ptMargin);
    Invalidate(false);
}

void CTessarel4View::OnViewZoomIn()
{
    WaitForWork();
    ZoomTo(ZoomedIn(m_nCellSize), GetClientRect().center());
}

bool CTessarel4View::CanZoomOut() const
{
    // Nothing is gained below a grid of 16 pixels each way.
    return m_nCellSize != ZoomedOut(m_nCellSize)
        && (PixelsFor(m_pGrid->m_width, m_nCellSize) > 16 || PixelsFor(m_pGrid->m_height, m_nCellSize) > 16);
}

void CTessarel4View::OnViewZoomOut()
{
    WaitForWork();
    if (CanZoomOut())
        ZoomTo(ZoomedOut(m_nCellSize), GetClientRect().center());
}

void CTessarel4View::OnViewZoomGrid()
{
    WaitForWork();
    m_nCellSize = FittingScale(QSize(m_pGrid->m_width, m_pGrid->m_height), maximumViewportSize());
    m_bCentred = true;
    Layout();
    ScrollToPosition(QPoint(0, 0));
    Invalidate(false);
}

void CTessarel4View::OnViewZoomPattern()
{
    WaitForWork();
    if (IsGridBusy())
        return;
    const std::optional<CellRect> live = Summary().LiveBounds(*m_pGrid);
    if (!live) {
        OnViewZoomGrid();
        return;
    }
    // Fitted to the window without scroll bars; if the grid then needs them, to what they leave.
    const QSize cells(live->Width(), live->Height());
    QSize client = maximumViewportSize();
    int scale = FittingScale(cells, client);
    if (PixelsFor(m_pGrid->m_width, scale) > client.width()
        || PixelsFor(m_pGrid->m_height, scale) > client.height()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        client -= QSize(bar, bar);
        scale = FittingScale(cells, client);
    }
    m_nCellSize = scale;
    m_bCentred = true;
    Layout();
    // The middle of the live cells to the middle of the window.
    const QPoint from = LogicalFromCell(QPoint(live->left, live->top));
    const QPoint to = LogicalFromCell(QPoint(live->right, live->bottom)) + QPoint(1, 1) * std::max(scale, 1);
    ScrollToPosition((from + to) / 2 - GetClientRect().center());
    Invalidate(false);
}

bool CTessarel4View::OnMouseWheel(unsigned, int zDelta, QPoint point)
{
    if (IsWorkBlocking())
        return true;
    m_nWheelDelta += zDelta;
    while (std::abs(m_nWheelDelta) >= WHEEL_DELTA) {
        const bool in = m_nWheelDelta > 0;
        m_nWheelDelta += in ? -WHEEL_DELTA : WHEEL_DELTA;
        WaitForWork();
        if (in && m_nCellSize != ZoomedIn(m_nCellSize))
            ZoomTo(ZoomedIn(m_nCellSize), point);
        else if (!in && CanZoomOut())
            ZoomTo(ZoomedOut(m_nCellSize), point);
    }
    if (CMainFrame* frame = GetParentFrame(); frame && !IsGridBusy()) {
        m_ptLastCell = CellFromPoint(point);
        frame->UpdateStatus(m_ptLastCell, m_pGrid.get());
    }
    return true;
}

void CTessarel4View::OnMButtonDown(unsigned, QPoint point)
{
    m_ptPanFrom = point;
    m_ptPanScroll = GetDeviceScrollPosition();
}

void CTessarel4View::keyPressEvent(QKeyEvent* event)
{
    // The arrows move a tenth of the window. Page Up and Down keep the scroll bars' page (a tenth
    // of the grid) at the cell sizes of the Property dialog, 2 to 32 pixels, as they always did,
    // and move a window's height at the other scales.
    const QSize client = GetClientRect().size();
    const int dx = std::max(1, client.width() / 10);
    const int dy = std::max(1, client.height() / 10);
    QPoint by;
    switch (event->key()) {
    case Qt::Key_Left:
        by = QPoint(-dx, 0);
        break;
    case Qt::Key_Right:
        by = QPoint(dx, 0);
        break;
    case Qt::Key_Up:
        by = QPoint(0, -dy);
        break;
    case Qt::Key_Down:
        by = QPoint(0, dy);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_nCellSize >= 2) {
            CScrollView::keyPressEvent(event);
            return;
        }
        by = QPoint(0, event->key() == Qt::Key_PageUp ? -client.height() : client.height());
        break;
    default:
        CScrollView::keyPressEvent(event);
        return;
    }
    ScrollToPosition(GetDeviceScrollPosition() + by);
    event->accept();
}

const CCellSummary& CTessarel4View::Summary()
{
    const CCellGrid& grid = *m_pGrid;
    if (m_bSummaryStale || m_pSummaryGrid != &grid || m_nSummaryGeneration != grid.m_generation
        || m_summary.LevelWidth(0) != grid.m_width || m_summary.LevelHeight(0) != grid.m_height) {
        m_summary.Build(grid);
        m_bSummaryStale = false;
        m_pSummaryGrid = &grid;
        m_nSummaryGeneration = grid.m_generation;
    }
    return m_summary;
}

const std::uint8_t* CTessarel4View::UnitColumns(int i0, int j0, int columns, int rows, std::ptrdiff_t& stride)
{
    const CCellGrid& grid = *m_pGrid;
    if (m_nCellSize > 0) {
        // Column i0 + 1 exists even at the right edge: the grid keeps a border column there.
        stride = grid.Column(i0 + 1) - grid.Column(i0);
        return grid.Column(i0) + j0;
    }
    const int k = Log2(-m_nCellSize);
    if (k >= CCellSummary::FirstLevelFor(grid.m_width, grid.m_height)) {
        // Past the last kept level the grid is one block, which that level holds already.
        const CCellSummary& summary = Summary();
        const int kept = std::min(k, summary.LastLevel());
        stride = summary.LevelHeight(kept);
        return summary.Column(kept, i0) + j0;
    }
    m_blocks.resize(std::size_t(columns) * std::size_t(rows));
    SummarizeGrid(grid, k, i0, j0, columns, rows, m_blocks.data(), rows);
    stride = rows;
    return m_blocks.data();
}

int CTessarel4View::UnitState(QPoint cell)
{
    if (m_nCellSize > 0)
        return m_pGrid->GetCell(cell.x(), cell.y());
    const int k = Log2(-m_nCellSize);
    std::ptrdiff_t stride = 0;
    return *UnitColumns(cell.x() >> k, cell.y() >> k, 1, 1, stride);
}

void CTessarel4View::EditCell(QPoint cell, CellState state)
{
    SetCellCounted(cell.x(), cell.y(), state);
    // A summary in use follows the edit; one out of date is rebuilt when next needed anyway.
    if (!m_bSummaryStale && m_pSummaryGrid == m_pGrid.get())
        m_summary.Update(*m_pGrid, cell.x(), cell.y());
    DrawCell(cell.x(), cell.y(), UnitState(cell));
}
