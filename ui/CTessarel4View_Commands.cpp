// The view's commands, their enabling and checking, and the run timer.
#include "CTessarel4View.h"

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CCmdUI.h"
#include "CDialogBase.h"
#include "CExportDlg.h"
#include "CGoToGenerationDlg.h"
#include "CIdentifyDlg.h"
#include "CImportDlg.h"
#include "CMainFrame.h"
#include "CMoveDlg.h"
#include "CPropertyDlg.h"
#include "CRandomInputDlg.h"
#include "CommandIds.h"
#include "EvolveSettled.h"
#include "Identify.h"

#include <algorithm>
#include <cmath>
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

QString Seconds(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
    return QStringLiteral("%1 min").arg(seconds / 60, 0, 'f', 1);
}

// Go To's progress: generations done, their rate, and the time left at that rate.
QString GoToProgress(std::int64_t target, std::int64_t done, std::int64_t total, double seconds)
{
    QString text
        = QStringLiteral("Going to generation %1...\n%2 of %3 generations").arg(target).arg(done).arg(total);
    if (seconds > 0 && done > 0) {
        const double rate = done / seconds;
        text += QStringLiteral(", %1 generations/s, about %2 left")
                    .arg(rate, 0, 'f', 0)
                    .arg(Seconds(double(total - done) / rate));
    }
    return text;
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
    if (dlg.DoModal() == IDOK) {
        // A Play Speed other than the fastest drops the extra generations per tick.
        if (view.m_nSpeed != 0)
            view.m_nSpeedBoost = 0;
        view.OnInitialUpdate(); // recounts: the size or the rule may have changed
    }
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
    if (dlg.DoModal() == IDOK || dlg.GridChanged()) {
        view.OnInitialUpdate();
    }
}

} // namespace

void CTessarel4View::OnInputLife() { m_nInputState = Newborn; }

void CTessarel4View::OnInputWall() { m_nInputState = Wall; }

void CTessarel4View::OnInputWallLife() { m_nInputState = WallLife; }

void CTessarel4View::OnEvolution1() { Evolution(1); }

void CTessarel4View::OnEvolutionN() { Evolution(m_nSkip); }

void CTessarel4View::OnEvolutionInfinity()
{
    // The whole run, from start to stop, is one step.
    if (!m_bRunning && !BeginRunStep())
        return;
    m_bRunning = !m_bRunning;
    if (!m_bRunning) {
        // A tick still on the worker ends as it began, N generations; the commands wait for it.
        KillTimer(kRunTimer);
        EndRunStep();
        return;
    }
    if (CMainFrame* frame = GetParentFrame())
        frame->SetPaneText(0, QStringLiteral("Ready"));
    RestartTimer();
}

void CTessarel4View::RestartTimer()
{
    if (m_bRunning && m_nSpeed >= 0 && m_nSpeed <= 4)
        SetTimer(kRunTimer, kSpeedIntervals[m_nSpeed]);
}

int CTessarel4View::SpeedLevel() const
{
    const int speed = std::clamp(m_nSpeed, 0, 4);
    return 4 - speed + (speed == 0 ? m_nSpeedBoost : 0);
}

void CTessarel4View::SetSpeedLevel(int level)
{
    level = std::clamp(level, 0, kSpeedLevels - 1);
    m_nSpeed = std::max(0, 4 - level);
    m_nSpeedBoost = std::max(0, level - 4);
    // A run goes on at the new speed from the next tick.
    RestartTimer();
}

void CTessarel4View::OnRunFaster() { SetSpeedLevel(SpeedLevel() + 1); }

void CTessarel4View::OnRunSlower() { SetSpeedLevel(SpeedLevel() - 1); }

void CTessarel4View::OnStopWhenSettled() { m_bStopWhenSettled = !m_bStopWhenSettled; }

void CTessarel4View::Evolution(std::int64_t steps)
{
    if (IsImmediate(steps)) {
        StepGrid(steps, nullptr, m_bGraphShown);
    } else {
        const bool bWatch = m_bGraphShown;
        RunOnWorker(
            QStringLiteral("Evolution of %1 generations...").arg(steps),
            [this, steps, bWatch](CEvolvePoller& poller) { StepGrid(steps, &poller, bWatch); }, true);
    }
    AfterSteps();
}

std::int64_t CTessarel4View::StepGrid(std::int64_t steps, CEvolvePoller* poller, bool bWatch)
{
    if (!bWatch)
        return m_pGrid->Evolve(steps, poller);
    return m_watch.Step(
        *m_pGrid, steps, false,
        [this](const CCellGrid& grid, const StepChange& change) { AddSample(grid, change); }, poller);
}

void CTessarel4View::RunTick(std::int64_t steps, CEvolvePoller* poller, bool bWatch)
{
    // Without the graph, a long tick (the speeds past the fastest Play Speed) watches only its last
    // generations, enough for the detector to see any period it looks for, and runs the rest on
    // the faster blocked step.
    constexpr std::int64_t kSettleWatch = 2 * CSettlementDetector::kDefaultMaxPeriod + 2;
    if (bWatch && !m_bGraphShown && steps > kSettleWatch) {
        const std::int64_t plain = steps - kSettleWatch;
        if (m_pGrid->Evolve(plain, poller) < plain)
            return;
        steps = kSettleWatch;
    }
    StepGrid(steps, poller, bWatch);
}

void CTessarel4View::AddSample(const CCellGrid& grid, const StepChange& change)
{
    std::lock_guard lock(m_seriesLock);
    m_series.Add(grid.m_generation, change);
}

void CTessarel4View::AfterSteps()
{
    if (IsGridBusy())
        return;
    // A step changes neither walls nor wall-life cells, so the cells it can change stay as counted.
    m_nLive = std::llround(m_pGrid->m_density * double(m_nChanging)) + m_nWallLife;
    UpdateStatus(*this);
    InvalidateChanges();
}

void CTessarel4View::StopIfSettled()
{
    if (!m_bRunning || !m_bStopWhenSettled || !m_watch.Settled())
        return;
    m_bRunning = false;
    KillTimer(kRunTimer);
    // The run stopped by itself: its undo step ends here, as when the user stops it.
    EndRunStep();
    if (CMainFrame* frame = GetParentFrame()) {
        frame->SetPaneText(0, QString::fromStdString(SettlementText(m_watch.Result())));
        frame->UpdateCommandUI();
    }
}

void CTessarel4View::OnGoToGeneration()
{
    const std::int64_t generation = m_pGrid->m_generation;
    CGoToGenerationDlg dlg(generation, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::int64_t target = dlg.Target();
    const std::int64_t steps = target - generation;
    if (steps <= 0)
        return;
    SettledRunOptions options;
    if (m_bGraphShown)
        options.onGeneration
            = [this](const CCellGrid& grid, const StepChange& change) { AddSample(grid, change); };
    CCellGrid* grid = m_pGrid.get();
    try {
        RunOnWorker(
            QStringLiteral("Going to generation %1...").arg(target),
            [grid, steps, options](CEvolvePoller& poller) mutable {
                options.poller = &poller;
                EvolveSettled(*grid, steps, options);
            },
            true,
            [target](std::int64_t done, std::int64_t total, double seconds) {
                return GoToProgress(target, done, total, seconds);
            });
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory to go to generation %1.").arg(target));
    }
    AfterSteps();
}

void CTessarel4View::OnIdentify()
{
    const CCellGrid* grid = m_pGrid.get();
    // The selection's cells when there is one, else the whole grid.
    std::optional<IdentifyRect> rect;
    if (m_selection)
        rect = IdentifyRect { m_selection->left, m_selection->top, m_selection->Width(),
            m_selection->Height() };
    IdentifyResult result;
    // The thumbnail's cells are found there too: on a big grid that reads the whole grid.
    std::optional<CellRect> shown;
    const std::optional<CellRect> area = m_selection;
    try {
        RunOnWorker(
            QStringLiteral("Identifying the pattern..."),
            [grid, &result, rect, &shown, area](CEvolvePoller& poller) {
                IdentifyOptions options;
                options.poller = &poller;
                result = Identify(*grid, rect ? &*rect : nullptr, options);
                shown = CIdentifyDlg::ShownArea(*grid, area);
            },
            true);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory to identify the pattern."));
        return;
    }
    CIdentifyDlg dlg(*grid, result, shown, this);
    dlg.DoModal();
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
    // A tick always runs its N generations whole; the run stops after it once it has settled.
    const std::int64_t steps = TickSteps();
    const bool bWatch = m_bStopWhenSettled || m_bGraphShown;
    if (IsImmediate(steps)) {
        RunTick(steps, nullptr, bWatch);
        AfterSteps();
        UpdateModified();
        StopIfSettled();
        return;
    }
    m_worker.Start([this, steps, bWatch](CEvolvePoller& poller) { RunTick(steps, &poller, bWatch); },
        [this] {
            AfterSteps();
            AfterWork();
            StopIfSettled();
        });
}

void CTessarel4View::OnUpdateStopWhenSettled(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_bStopWhenSettled ? 1 : 0);
}

void CTessarel4View::OnUpdatePopulationGraph(CCmdUI& cmdUI) const
{
    cmdUI.Enable(true);
    cmdUI.SetCheck(m_bGraphShown ? 1 : 0);
}

void CTessarel4View::OnUpdateRunSpeed(CCmdUI& cmdUI) const { cmdUI.Enable(true); }
