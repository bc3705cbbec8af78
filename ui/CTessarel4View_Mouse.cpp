// Mouse editing: left paints the input state, right erases, a drag paints each newly entered
// cell once, and the cell pane follows the pointer.
#include "CTessarel4View.h"

#include "CCellGrid.h"
#include "CMainFrame.h"

QPoint CTessarel4View::CellFromPoint(QPoint point) const
{
    const int c = m_nCellSize;
    const QPoint scroll = GetDeviceScrollPosition();
    return QPoint((point.x() + scroll.x()) / c, (point.y() + scroll.y()) / c);
}

void CTessarel4View::OnLButtonDown(unsigned, QPoint point)
{
    const QPoint cell = CellFromPoint(point);
    WaitForWork();
    if (!IsGridBusy() && CellInGrid(cell)) {
        SetCellCounted(cell.x(), cell.y(), static_cast<CellState>(m_nInputState));
        DrawCell(cell.x(), cell.y(), m_nInputState);
        if (CMainFrame* frame = GetParentFrame())
            frame->UpdateStatus(std::nullopt, m_pGrid.get());
    }
}

void CTessarel4View::OnRButtonDown(unsigned, QPoint point)
{
    const QPoint cell = CellFromPoint(point);
    WaitForWork();
    if (!IsGridBusy() && CellInGrid(cell)) {
        SetCellCounted(cell.x(), cell.y(), Empty);
        DrawCell(cell.x(), cell.y(), Empty);
        if (CMainFrame* frame = GetParentFrame())
            frame->UpdateStatus(std::nullopt, m_pGrid.get());
    }
}

void CTessarel4View::OnMouseMove(unsigned nFlags, QPoint point)
{
    // An edit waits for a tick still on the worker; the panes only follow an idle grid.
    if (nFlags & (MK_LBUTTON | MK_RBUTTON))
        WaitForWork();
    const QPoint cell = CellFromPoint(point);
    if (IsGridBusy() || cell == m_ptLastCell || !CellInGrid(cell))
        return;
    if (nFlags & MK_LBUTTON) {
        SetCellCounted(cell.x(), cell.y(), static_cast<CellState>(m_nInputState));
        DrawCell(cell.x(), cell.y(), m_nInputState);
    } else if (nFlags & MK_RBUTTON) {
        SetCellCounted(cell.x(), cell.y(), Empty);
        DrawCell(cell.x(), cell.y(), Empty);
    }
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateStatus(cell, m_pGrid.get());
    m_ptLastCell = cell;
}
