// The view's commands, their enabling and checking, and the run timer.
#include "CTessarel4View.h"

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CCmdUI.h"
#include "CDialogBase.h"
#include "CExportDlg.h"
#include "CImportDlg.h"
#include "CMainFrame.h"
#include "CMoveDlg.h"
#include "CPropertyDlg.h"
#include "CRandomInputDlg.h"
#include "CommandIds.h"

#include <new>

namespace {

constexpr int kRunTimer = 1;
// Timer interval in ms by speed index.
constexpr int kSpeedIntervals[] = { 50, 100, 500, 2000, 4000 };

void UpdateStatus(CTessarel4View& view)
{
    if (view.IsGridBusy())
        return;
    if (CMainFrame* frame = view.GetParentFrame())
        frame->UpdateStatus(std::nullopt, view.GetGrid());
}

void Evolution(CTessarel4View& view, int steps)
{
    if (view.IsImmediate(steps)) {
        view.m_pGrid->Evolve(steps);
    } else {
        CCellGrid* grid = view.m_pGrid.get();
        view.RunOnWorker(
            QStringLiteral("Evolution of %1 generations...").arg(steps),
            [grid, steps](CEvolvePoller& poller) { grid->Evolve(steps, &poller); }, true);
    }
    view.GridChanged();
    UpdateStatus(view);
    view.Invalidate(false);
}

void EvolutionInfinity(CTessarel4View& view)
{
    view.m_bRunning = !view.m_bRunning;
    if (!view.m_bRunning) {
        // A tick still on the worker ends as it began, N generations; the commands wait for it.
        view.KillTimer(kRunTimer);
        return;
    }
    // The speed is read only here; the Property dialog cannot change it while the grid runs.
    if (view.m_nSpeed >= 0 && view.m_nSpeed <= 4)
        view.SetTimer(kRunTimer, kSpeedIntervals[view.m_nSpeed]);
}

void TempSave(CTessarel4View& view)
{
    // The new copy is made before the old one goes, so a failed copy keeps the old one.
    try {
        view.m_pSavedGrid = view.m_pGrid->Clone();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory for a copy of the %1 x %2 grid. Nothing was saved.")
                          .arg(view.m_pGrid->m_width)
                          .arg(view.m_pGrid->m_height));
    }
}

void TempLoad(CTessarel4View& view)
{
    try {
        view.SetGrid(view.m_pSavedGrid->Clone());
    } catch (const std::bad_alloc&) {
        AfxMessageBox(CDialogBase::NotEnoughMemory(view.m_pSavedGrid->m_width, view.m_pSavedGrid->m_height));
        return;
    }
    view.OnInitialUpdate();
}

void Turn(CTessarel4View& view, bool bLeft)
{
    CCellGrid& grid = *view.m_pGrid;
    try {
        if (bLeft)
            grid.TurnLeft();
        else
            grid.TurnRight();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(CDialogBase::NotEnoughMemory(grid.m_height, grid.m_width));
        view.CancelUndoStep();
        return;
    }
    view.OnInitialUpdate();
    UpdateStatus(view);
}

void Reverse(CTessarel4View& view, bool bLeftRight)
{
    if (bLeftRight)
        view.m_pGrid->ReverseLR();
    else
        view.m_pGrid->ReverseUD();
    view.GridChanged();
    view.Invalidate(false);
    UpdateStatus(view);
}

// clientSize: the view's client area as it is without scroll bars.
void ResizeFit(CTessarel4View& view, QSize clientSize)
{
    view.SetScrollSizes(QSize(1, 1));
    // The cells that the window holds at the scale; below one pixel a cell, a block a pixel.
    const int c = view.m_nCellSize;
    const int width = c > 0 ? clientSize.width() / c : clientSize.width() * -c;
    const int height = c > 0 ? clientSize.height() / c : clientSize.height() * -c;
    try {
        view.m_pGrid->Resize(width, height);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(CDialogBase::NotEnoughMemory(width, height));
    }
    view.OnInitialUpdate();
}

void Property(CTessarel4View& view)
{
    CPropertyDlg dlg(
        view.m_pGrid.get(), &view.m_nCellSize, &view.m_nSpeed, &view.m_nSkip, &view.m_bDrawLine, &view);
    if (dlg.DoModal() == IDOK)
        view.OnInitialUpdate();
}

void Move(CTessarel4View& view)
{
    CMoveDlg dlg(view.m_pGrid.get(), &view);
    if (dlg.DoModal() == IDOK) {
        view.NoteMoveOffset(dlg.MoveX(), dlg.MoveY());
        view.GridChanged();
        view.Invalidate(false);
    }
}

void InputRandom(CTessarel4View& view)
{
    CRandomInputDlg dlg(view.m_pGrid.get(), &view);
    if (dlg.DoModal() == IDOK) {
        view.GridChanged();
        view.Invalidate(false);
    }
}

void FileExport(CTessarel4View& view)
{
    CExportDlg dlg(view.m_pGrid.get(), &view);
    dlg.DoModal();
}

void FileImport(CTessarel4View& view)
{
    CImportDlg dlg(view.m_pGrid.get(), &view);
    // A picture that failed half-way has already resized and cleared the grid; the view follows
    // the new size even when the user then cancels.
    if (dlg.DoModal() == IDOK || dlg.GridChanged())
        view.OnInitialUpdate();
}

} // namespace

void CTessarel4View::OnInputLife() { m_nInputState = Newborn; }

void CTessarel4View::OnInputWall() { m_nInputState = Wall; }

void CTessarel4View::OnInputWallLife() { m_nInputState = WallLife; }

void CTessarel4View::OnEvolution1() { Evolution(*this, 1); }

void CTessarel4View::OnEvolutionN() { Evolution(*this, m_nSkip); }

void CTessarel4View::OnEvolutionInfinity()
{
    // The whole run, from start to stop, is one step.
    if (!m_bRunning && !BeginRunStep())
        return;
    EvolutionInfinity(*this);
    if (!m_bRunning)
        EndRunStep();
}

void CTessarel4View::OnTempSave() { TempSave(*this); }

void CTessarel4View::OnTempLoad() { TempLoad(*this); }

void CTessarel4View::OnOpTurnLeft() { Turn(*this, true); }

void CTessarel4View::OnOpTurnRight() { Turn(*this, false); }

void CTessarel4View::OnOpReverseLR() { Reverse(*this, true); }

void CTessarel4View::OnOpReverseUD() { Reverse(*this, false); }

void CTessarel4View::OnOpMove() { Move(*this); }

void CTessarel4View::OnInputRandom() { InputRandom(*this); }

void CTessarel4View::OnProperty() { Property(*this); }

void CTessarel4View::OnFileExport() { FileExport(*this); }

void CTessarel4View::OnFileImport() { FileImport(*this); }

void CTessarel4View::OnViewResizeFit()
{
    // The scroll bars go only once the event loop runs again; the size they leave is the
    // client area that the grid is fitted to.
    ResizeFit(*this, maximumViewportSize());
}

void CTessarel4View::OnUpdateGeneral(CCmdUI& cmdUI) const { cmdUI.Enable(!m_bRunning); }

void CTessarel4View::OnUpdateTempLoad(CCmdUI& cmdUI) const
{
    OnUpdateGeneral(cmdUI);
    if (!m_pSavedGrid)
        cmdUI.Enable(false);
}

void CTessarel4View::OnUpdateEvolutionInfinity(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_bRunning ? 1 : 0);
}

void CTessarel4View::OnUpdateInputLife(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_nInputState == Newborn ? 1 : 0);
}

void CTessarel4View::OnUpdateInputWall(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_nInputState == Wall ? 1 : 0);
}

void CTessarel4View::OnUpdateInputWallLife(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_nInputState == WallLife ? 1 : 0);
}

void CTessarel4View::OnTimer(int)
{
    // A tick that falls due while the worker still steps the last one is dropped, not queued.
    if (IsGridBusy())
        return;
    if (IsImmediate(m_nSkip)) {
        m_pGrid->Evolve(m_nSkip);
        GridChanged();
        Invalidate(false);
        UpdateStatus(*this);
        UpdateModified();
        return;
    }
    CCellGrid* grid = m_pGrid.get();
    const int steps = m_nSkip;
    m_worker.Start(
        [grid, steps](CEvolvePoller& poller) { grid->Evolve(steps, &poller); }, [this] { AfterWork(); });
}
