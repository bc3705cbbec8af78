// Mouse editing: left paints the input state, right erases, a drag paints each newly entered
// cell once, and the cell pane follows the pointer. Below one pixel a cell, a pixel stands for
// a block and the mouse edits the block's top-left cell.
#include "CTessarel4View.h"

#include "CCellGrid.h"
#include "CMainFrame.h"

void CTessarel4View::OnLButtonDown(unsigned, QPoint point)
{
    const QPoint cell = CellFromPoint(point);
    WaitForWork();
    if (!IsGridBusy() && CellInGrid(cell)) {
        EditCell(cell, static_cast<CellState>(m_nInputState));
    }
}

void CTessarel4View::OnRButtonDown(unsigned, QPoint point)
{
    const QPoint cell = CellFromPoint(point);
    WaitForWork();
    if (!IsGridBusy() && CellInGrid(cell)) {
        EditCell(cell, Empty);
    }
}

void CTessarel4View::OnMouseMove(unsigned nFlags, QPoint point)
{
    if (nFlags & MK_MBUTTON)
        ScrollToPosition(m_ptPanScroll - (point - m_ptPanFrom));
    // An edit waits for a tick still on the worker; the panes only follow an idle grid.
    if (nFlags & (MK_LBUTTON | MK_RBUTTON))
        WaitForWork();
    const QPoint cell = CellFromPoint(point);
    if (IsGridBusy() || cell == m_ptLastCell || !CellInGrid(cell))
        return;
    if (nFlags & MK_LBUTTON) {
        EditCell(cell, static_cast<CellState>(m_nInputState));
    } else if (nFlags & MK_RBUTTON) {
        EditCell(cell, Empty);
    }
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateStatus(cell, m_pGrid.get());
    m_ptLastCell = cell;
}
