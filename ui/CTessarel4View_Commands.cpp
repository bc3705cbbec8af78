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

// The commands that wait while the grid runs: the general row of the enabling rules.
bool IsGeneralCommand(int nID)
{
    switch (nID) {
    case ID_APP_ABOUT:
    case ID_EVOLUTION_1:
    case ID_EVOLUTION_N:
    case ID_FILE_EXPORT:
    case ID_FILE_IMPORT:
    case ID_INPUT_RANDOM:
    case ID_TEMP_SAVE:
    case ID_OP_TURNLEFT:
    case ID_OP_TURNRIGHT:
    case ID_OP_REVERSELR:
    case ID_OP_REVERSEUD:
    case ID_OP_MOVE:
    case ID_PROPERTY:
    case ID_VIEW_RESIZEFIT:
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_MRU_FILE1:
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
        return true;
    default:
        return false;
    }
}

void UpdateStatus(CTessarel4View& view)
{
    if (CMainFrame* frame = view.GetParentFrame())
        frame->UpdateStatus(std::nullopt, view.GetGrid());
}

void Evolution(CTessarel4View& view, int steps)
{
    view.m_pGrid->Evolve(steps);
    UpdateStatus(view);
    view.Invalidate(false);
}

void EvolutionInfinity(CTessarel4View& view)
{
    view.m_bRunning = !view.m_bRunning;
    if (!view.m_bRunning) {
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
    view.Invalidate(false);
    UpdateStatus(view);
}

// clientSize: the view's client area as it is without scroll bars.
void ResizeFit(CTessarel4View& view, QSize clientSize)
{
    view.SetScrollSizes(QSize(1, 1));
    const int width = clientSize.width() / view.m_nCellSize;
    const int height = clientSize.height() / view.m_nCellSize;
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
    if (dlg.DoModal() == IDOK)
        view.Invalidate(false);
}

void InputRandom(CTessarel4View& view)
{
    CRandomInputDlg dlg(view.m_pGrid.get(), &view);
    if (dlg.DoModal() == IDOK)
        view.Invalidate(false);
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

bool CTessarel4View::OnCmdMsg(int nID)
{
    // A command that its rule disables does nothing, however it arrives (a shortcut, a toolbar
    // button not yet refreshed). The framework's commands that pass go on to their own handlers.
    CCmdUI rule(nID, nullptr);
    if (OnUpdateCmdUI(nID, rule) && !rule.m_bEnabled)
        return true;

    switch (nID) {
    case ID_INPUT_LIFE:
        m_nInputState = Newborn;
        break;
    case ID_INPUT_WALL:
        m_nInputState = Wall;
        break;
    case ID_INPUT_WALLLIFE:
        m_nInputState = WallLife;
        break;
    case ID_EVOLUTION_1:
        Evolution(*this, 1);
        break;
    case ID_EVOLUTION_N:
        Evolution(*this, m_nSkip);
        break;
    case ID_EVOLUTION_INFINITY:
        EvolutionInfinity(*this);
        break;
    case ID_TEMP_SAVE:
        TempSave(*this);
        break;
    case ID_TEMP_LOAD:
        TempLoad(*this);
        break;
    case ID_OP_TURNLEFT:
    case ID_OP_TURNRIGHT:
        Turn(*this, nID == ID_OP_TURNLEFT);
        break;
    case ID_OP_REVERSELR:
    case ID_OP_REVERSEUD:
        Reverse(*this, nID == ID_OP_REVERSELR);
        break;
    case ID_OP_MOVE:
        Move(*this);
        break;
    case ID_INPUT_RANDOM:
        InputRandom(*this);
        break;
    case ID_PROPERTY:
        Property(*this);
        break;
    case ID_FILE_EXPORT:
        FileExport(*this);
        break;
    case ID_FILE_IMPORT:
        FileImport(*this);
        break;
    case ID_VIEW_RESIZEFIT:
        // The scroll bars go only once the event loop runs again; the size they leave is the
        // client area that the grid is fitted to.
        ResizeFit(*this, maximumViewportSize());
        break;
    default:
        return false;
    }
    // The rules read the run flag, the input state and the saved copy.
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateCommandUI();
    return true;
}

bool CTessarel4View::OnUpdateCmdUI(int nID, CCmdUI& cmdUI)
{
    switch (nID) {
    case ID_EVOLUTION_INFINITY:
        cmdUI.Enable(true);
        cmdUI.SetCheck(m_bRunning ? 1 : 0);
        return true;
    case ID_INPUT_LIFE:
    case ID_INPUT_WALL:
    case ID_INPUT_WALLLIFE: {
        const int state = nID == ID_INPUT_LIFE ? Newborn : nID == ID_INPUT_WALL ? Wall : WallLife;
        cmdUI.Enable(true);
        cmdUI.SetCheck(m_nInputState == state ? 1 : 0);
        return true;
    }
    case ID_TEMP_LOAD:
        cmdUI.Enable(!m_bRunning && m_pSavedGrid != nullptr);
        return true;
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR:
        // This rule takes the place of the framework's, so these items never carry a check.
        cmdUI.Enable(!m_bRunning);
        cmdUI.SetCheck(0);
        return true;
    default:
        if (!IsGeneralCommand(nID))
            return false;
        cmdUI.Enable(!m_bRunning);
        return true;
    }
}

void CTessarel4View::OnTimer(int)
{
    m_pGrid->Evolve(m_nSkip);
    Invalidate(false);
    UpdateStatus(*this);
}
