// Mouse editing: left paints the input state, right erases, a drag paints each newly entered
// cell once, and the cell pane follows the pointer; from press to release a stroke is one undo
// step. A left drag in the Select input state or with Shift held draws the selection instead;
// while a paste floats, it follows the pointer and a left click places it. Below one pixel a
// cell, a pixel stands for a block and the mouse edits the block's top-left cell.
#include "CTessarel4View.h"

#include "CCellGrid.h"
#include "CMainFrame.h"

QRect CTessarel4View::ClientRectOfCells(const CellRect& cells) const
{
    return RectFromCell(QPoint(cells.left, cells.top)) | RectFromCell(QPoint(cells.right, cells.bottom));
}

void CTessarel4View::OnLButtonDown(unsigned nFlags, QPoint point)
{
    const QPoint cell = CellFromPoint(point);
    m_bPlacingClick = false;
    if (m_paste) {
        // The rest of this click's drag paints nothing.
        m_bPlacingClick = true;
        PlacePaste(cell);
        return;
    }
    if ((nFlags & MK_SHIFT) || m_nInputState == kSelectInput) {
        BeginSelection(cell);
        return;
    }
    WaitForWork();
    if (!IsGridBusy() && CellInGrid(cell)) {
        PaintCell(cell, static_cast<CellState>(m_nInputState));
        if (CMainFrame* frame = GetParentFrame())
            frame->UpdateStatus(std::nullopt, m_pGrid.get());
    }
}

void CTessarel4View::OnLButtonUp(unsigned nFlags, QPoint)
{
    m_bSelecting = false;
    m_bPlacingClick = false;
    if (!(nFlags & (MK_LBUTTON | MK_RBUTTON)))
        EndStroke();
}

void CTessarel4View::OnRButtonUp(unsigned nFlags, QPoint point) { OnLButtonUp(nFlags, point); }

void CTessarel4View::OnRButtonDown(unsigned, QPoint point)
{
    // The right button keeps away from the cells under a floating paste.
    if (m_paste)
        return;
    const QPoint cell = CellFromPoint(point);
    WaitForWork();
    if (!IsGridBusy() && CellInGrid(cell)) {
        PaintCell(cell, Empty);
        if (CMainFrame* frame = GetParentFrame())
            frame->UpdateStatus(std::nullopt, m_pGrid.get());
    }
}

void CTessarel4View::OnMouseMove(unsigned nFlags, QPoint point)
{
    if (nFlags & MK_MBUTTON)
        ScrollToPosition(m_ptPanScroll - (point - m_ptPanFrom));
    const QPoint cell = CellFromPoint(point);
    if (m_paste)
        MovePaste(cell);
    // A release missed (outside the window's reach) ends the drag at the next move.
    if (!(nFlags & MK_LBUTTON))
        m_bSelecting = m_bPlacingClick = false;
    const bool bSelecting = m_bSelecting;
    if (bSelecting)
        ExtendSelection(cell);
    // The left button paints unless it selects or placed a paste; the right one erases unless
    // a paste floats.
    const bool bLeft = (nFlags & MK_LBUTTON) != 0;
    const bool bPaints
        = bLeft && !m_paste && !bSelecting && !m_bPlacingClick && m_nInputState != kSelectInput;
    const bool bErases = !bLeft && (nFlags & MK_RBUTTON) && !m_paste;
    // An edit waits for a tick still on the worker; the panes only follow an idle grid.
    if (bPaints || bErases)
        WaitForWork();
    if (IsGridBusy() || cell == m_ptLastCell || !CellInGrid(cell))
        return;
    if (bPaints) {
        PaintCell(cell, static_cast<CellState>(m_nInputState));
    } else if (bErases) {
        PaintCell(cell, Empty);
    }
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateStatus(cell, m_pGrid.get());
    m_ptLastCell = cell;
}
