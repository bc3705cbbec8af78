// The grid view: owns the live grid, the temporary copy, the display settings and the drawing
// resources. Layout, paint and mouse editing live in CTessarel4View.cpp, _Paint.cpp and
// _Mouse.cpp; the commands, their enabling and the run timer in _Commands.cpp.
#pragma once

#include "CGridWorker.h"
#include "CPopulationSeries.h"
#include "CRunWatch.h"
#include "CScrollView.h"
#include "CellTypes.h"

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <mutex>

class CBackBufferDC;
class CCellGrid;
class CCmdUI;
class CMainFrame;
class CTessarel4Doc;
class CTileDC;

class CTessarel4View : public CScrollView {
    Q_OBJECT
public:
    explicit CTessarel4View(QWidget* parent = nullptr);
    ~CTessarel4View() override;

    CTessarel4Doc* GetDocument() const;
    CMainFrame* GetParentFrame() const;
    CCellGrid* GetGrid() const { return m_pGrid.get(); }
    // Puts a grid in place of the live one (the old one is deleted) and counts it (GridChanged,
    // a new history); the caller lays out.
    void SetGrid(std::unique_ptr<CCellGrid> pGrid);
    // 64 x 64, all Empty, generation 0, then the layout; topology and rules stay.
    void ResetGrid();

    // The layout: scroll sizes, a back buffer two cells larger than the window each way, the
    // tile strip of the cell size; then the status bar and a full repaint.
    void OnInitialUpdate() override;
    void OnDraw(QPainter& dc) override;
    void OnSize(int nType, int cx, int cy) override;
    void OnLButtonDown(unsigned nFlags, QPoint point) override;
    void OnRButtonDown(unsigned nFlags, QPoint point) override;
    void OnMouseMove(unsigned nFlags, QPoint point) override;
    // Shows the tile of `state` for cell (x, y) at once, outside the full paint.
    void DrawCell(int x, int y, int state);
    // The cell under a client-area point: ((px + sx) / c, (py + sy) / c).
    QPoint CellFromPoint(QPoint point) const;

    // Commands, their update rules and the run timer: CTessarel4View_Commands.cpp. The command
    // table names which handler and which rule each command has.
    void OnInputLife();
    void OnInputWall();
    void OnInputWallLife();
    void OnEvolution1();
    void OnEvolutionN();
    void OnEvolutionInfinity();
    void OnTempSave();
    void OnTempLoad();
    void OnOpTurnLeft();
    void OnOpTurnRight();
    void OnOpReverseLR();
    void OnOpReverseUD();
    void OnOpMove();
    void OnInputRandom();
    void OnProperty();
    void OnFileExport();
    void OnFileImport();
    void OnViewResizeFit();
    // Run insight (docs/run-insight.md, "In the window").
    void OnRunFaster();
    void OnRunSlower();
    void OnStopWhenSettled();
    void OnGoToGeneration();
    void OnIdentify();

    // Enabled unless the grid runs (or its worker holds it).
    void OnUpdateGeneral(CCmdUI& cmdUI) const;
    // As the general rule, and only once Temporary Save made a copy.
    void OnUpdateTempLoad(CCmdUI& cmdUI) const;
    // Always enabled; checked while running.
    void OnUpdateEvolutionInfinity(CCmdUI& cmdUI) const;
    // Always enabled; checked when it is what the left button paints.
    void OnUpdateInputLife(CCmdUI& cmdUI) const;
    void OnUpdateInputWall(CCmdUI& cmdUI) const;
    void OnUpdateInputWallLife(CCmdUI& cmdUI) const;
    // Always enabled; checked while Evolution Infinity stops by itself at a settled state.
    void OnUpdateStopWhenSettled(CCmdUI& cmdUI) const;
    // Always enabled; checked while the population graph shows.
    void OnUpdatePopulationGraph(CCmdUI& cmdUI) const;
    // Always enabled (the run's speed changes while it goes).
    void OnUpdateRunSpeed(CCmdUI& cmdUI) const;

    // Whatever changes the cells other than a step (open, new, a fill, an import, a paste, a
    // load, an edit, a transform, a rule) calls this: the live count and the density are
    // counted anew, and the run's settlement watch starts over.
    // bNewHistory (a new document, an open, a load): the population graph starts over too.
    void GridChanged(bool bNewHistory = false);
    // One cell set by an edit, the counts kept up to date without a recount.
    void SetCellCounted(int x, int y, CellState state);
    // The live cells (Newborn, Survivor, WallLife) of the grid as it was last counted or stepped.
    std::int64_t Population() const { return m_nLive; }
    // The speed level of the run: 0..4 the five Play Speeds (4000 down to 50 ms), from 5 on the
    // fastest one with 2, 4, 8... times N generations per tick.
    int SpeedLevel() const;
    void SetSpeedLevel(int level);
    // Generations per tick: N, times the boost of the levels past the fastest Play Speed.
    std::int64_t TickSteps() const { return std::int64_t(m_nSkip) << (m_nSpeed == 0 ? m_nSpeedBoost : 0); }
    static constexpr int kSpeedLevels = 5 + 10;
    // The population graph's data, written by the worker during a run and read by the graph.
    CPopulationSeries m_series;
    mutable std::mutex m_seriesLock;

    void OnTimer(int nIDEvent) override;
    // True while the window waits for work on the grid (a long Evolution N, a large open or
    // save): then no command starts.
    bool IsWorkBlocking() const { return m_worker.IsBlocking(); }
    // True while the worker owns the grid: the view paints what it last drew and edits nothing.
    bool IsGridBusy() const { return m_worker.IsBusy(); }
    // Runs `job` on the worker and waits for it, the window answering meanwhile; see
    // CGridWorker::Run. A run's tick still on the worker ends first.
    void RunOnWorker(
        const QString& label, CGridWorker::Job job, bool bCancel, CGridWorker::ProgressText text = {});
    // Waits for a run's tick still on the worker: what reads or changes the grid outside the
    // worker comes after it, never in the middle of it.
    void WaitForWork();
    // Whether `steps` generations of the grid are small enough to run at once on the window's
    // thread, where commands and tests see the result straight away.
    bool IsImmediate(std::int64_t steps) const;

    // State, in this order. The Property dialog and the commands change the settings.
    std::unique_ptr<CCellGrid> m_pGrid; // the live grid; never null
    std::unique_ptr<CCellGrid> m_pSavedGrid; // Temporary Save's copy, or none
    std::int32_t m_nCellSize = 8; // 2, 4, 8, 16 or 32
    std::int32_t m_nInputState = Newborn; // what the left button paints: 1, 3 or 4
    std::int32_t m_nSpeed = 2; // 0..4: 50, 100, 500, 2000, 4000 ms
    bool m_bDrawLine = true;
    std::unique_ptr<QImage> m_pTileBitmap; // strip of the current cell size
    std::unique_ptr<CTileDC> m_pTileDC; // copies tiles out of m_pTileBitmap
    std::unique_ptr<CBackBufferDC> m_pBackBuffer;
    bool m_bRunning = false;
    std::int32_t m_nSkip = 1; // N: generations per Evolution N and per tick
    QPoint m_ptLastCell { -1, -1 };
    bool m_bStopWhenSettled = true;
    bool m_bGraphShown = false; // the frame keeps it in step with the graph's dock
    std::int32_t m_nSpeedBoost = 0; // past the fastest Play Speed: 2^boost x N per tick

private:
    bool CellInGrid(QPoint cell) const;

    // Where the back buffer was last placed, in logical pixels (x0, y0).
    QPoint m_ptBufferOrigin;
    bool m_bInLayout = false;
    // The first layout, at start-up, leaves the status bar at its initial texts.
    bool m_bFirstLayout = true;
    // A resize came while the worker owned the grid: lay out once it is done.
    bool m_bLayoutPending = false;

    void AfterWork();
    // Evolution 1 and N: at once, or on the worker with its progress dialog.
    void Evolution(std::int64_t steps);
    // The steps of Evolution 1, N and a tick, watched (the graph's samples, the settlement
    // watch) when bWatch; on the worker's thread for a tick or N too large to run at once.
    std::int64_t StepGrid(std::int64_t steps, CEvolvePoller* poller, bool bWatch);
    // A tick's steps, as StepGrid.
    void RunTick(std::int64_t steps, CEvolvePoller* poller, bool bWatch);
    // After steps: the live count from the step's density, the panes and a repaint.
    void AfterSteps();
    // Evolution Infinity ends at a settled state when asked to, with the message.
    void StopIfSettled();
    void AddSample(const CCellGrid& grid, const StepChange& change);
    void Recount();
    void RestartTimer();

    CRunWatch m_watch;
    // The live cells, the wall-life ones among them, and the cells a step can change (neither
    // Wall nor WallLife): the step's density is (live - wall-life) / changing.
    std::int64_t m_nLive = 0;
    std::int64_t m_nWallLife = 0;
    std::int64_t m_nChanging = 0;

public:
    // Last, so it is destroyed first: a job still running ends before the grid goes.
    CGridWorker m_worker;
};
