// The grid view: owns the live grid, the temporary copy, the display settings and the drawing
// resources. Layout, paint and mouse editing live in CTessarel4View.cpp, _Paint.cpp and
// _Mouse.cpp; the commands, their enabling and the run timer in _Commands.cpp; the undo
// history's steps, Undo and Redo, and the document's clean state in _Undo.cpp; the selection,
// the clipboard and the floating paste in _Edit.cpp; the scales, the cell <-> pixel mapping,
// zoom, pan and the block summary in _Zoom.cpp.
#pragma once

#include "CCellSummary.h"
#include "CGridWorker.h"
#include "CPopulationSeries.h"
#include "CRunWatch.h"
#include "CScrollView.h"
#include "CUndoHistory.h"
#include "CellPattern.h"
#include "CellRect.h"
#include "CellTypes.h"
#include "RectOps.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CBackBufferDC;
class CCellGrid;
class CCmdUI;
class CMainFrame;
class CTessarel4Doc;
class CTileDC;
class CUndoStep;
struct UndoInfo;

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
    // OnInitialUpdate for a new scale or window size, when the cells stay as they were.
    void Layout();
    void OnDraw(QPainter& dc) override;
    void OnSize(int nType, int cx, int cy) override;
    void OnLButtonDown(unsigned nFlags, QPoint point) override;
    void OnRButtonDown(unsigned nFlags, QPoint point) override;
    void OnMouseMove(unsigned nFlags, QPoint point) override;
    // A drag ends; the stroke that began at the press ends when no button is held any more.
    void OnLButtonUp(unsigned nFlags, QPoint point) override;
    void OnRButtonUp(unsigned nFlags, QPoint point) override;
    // The middle button drags the view (pans).
    void OnMButtonDown(unsigned nFlags, QPoint point) override;
    // A notch zooms one step about the cell under the pointer, which stays under it.
    bool OnMouseWheel(unsigned nFlags, int zDelta, QPoint point) override;
    // Shows cell (x, y) at once as `state` (below one pixel a cell: its block as it is now),
    // outside the full paint.
    void DrawCell(int x, int y, int state);
    // Sets a cell as the mouse paints it, keeps the block summary up to date and shows it.
    void EditCell(QPoint cell, CellState state);
    // After steps or a job: draws the tiles the grid changed since the last look into the back
    // buffer and repaints just their pixels, the rest of the picture staying as it is; or a
    // full repaint, when the grid cannot tell what changed, most of the window did, or the back
    // buffer does not hold the whole picture (a new layout, a scroll, a paint while busy).
    void InvalidateChanges();
    // For tests and benchmarks: the client pixels the last InvalidateChanges repainted (the
    // whole client area when it asked for a full repaint), and the full draws of the back
    // buffer so far.
    QRegion m_rgnChanged;
    std::int64_t m_nFullDraws = 0;

    // The mapping between cells and client pixels (the viewport's top-left is (0, 0)) at the
    // current scale, scroll position and centring; every scale goes through these two.
    // The cell under a client point: (px + sx - mx) / c at c pixels a cell, (px + sx - mx) * n
    // at one pixel per n x n cells (the block's top-left cell); any point, in the grid or not.
    QPoint CellFromPoint(QPoint point) const;
    // The client-area pixels that show a rectangle of cells (any part of it may lie outside).
    QRect ClientRectOfCells(const CellRect& cells) const;
    // The client pixels that show a cell: its c x c square, or the one pixel of its block.
    QRect RectFromCell(QPoint cell) const;

    // Scales, as m_nCellSize holds them: 32, 16, 8, 4, 2, 1 pixels a cell, then -2, -4, ...
    // for one pixel per 2 x 2, 4 x 4, ... cells, down to kMostCellsPerPixel.
    static constexpr int kLargestCellSize = 32;
    static constexpr int kMostCellsPerPixel = 2048;
    static int ZoomedIn(int scale);
    static int ZoomedOut(int scale);
    // Pixels that `cells` cells take at `scale` (at least 1 for a block cut short).
    static int PixelsFor(int cells, int scale);
    // Sets the scale and keeps the grid point under client point `anchor` where it is; a grid
    // smaller than the window is centred from then on.
    void ZoomTo(int scale, QPoint anchor);
    // The grid's summary as the paint needs it below one pixel a cell: rebuilt when the grid
    // changed since (GridChanged, a new generation, size or grid).
    const CCellSummary& Summary();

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
    void OnEditUndo();
    void OnEditRedo();
    // The selection and the clipboard: CTessarel4View_Edit.cpp.
    void OnInputSelect();
    void OnEditSelectAll();
    void OnEditRemoveSelection();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditClearOutside();
    void OnEditFillRandom();
    void OnEditFlipLR();
    void OnEditFlipUD();
    void OnEditRotateLeft();
    void OnEditRotateRight();
    void OnEditShrinkSelection();
    void OnEditPasteModeCopy();
    void OnEditPasteModeOr();
    void OnEditPasteModeXor();
    void OnEditPasteModeAnd();
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewZoomGrid();
    void OnViewZoomPattern();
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
    // As the general rule, and only with a step to undo (redo); the menu text names it.
    void OnUpdateEditUndo(CCmdUI& cmdUI) const;
    void OnUpdateEditRedo(CCmdUI& cmdUI) const;

    // The undo history (CTessarel4View_Undo.cpp). The frame calls BeginUndoStep before the
    // handler of a command whose row has an UndoInfo and EndUndoStep after it; false from
    // Begin: the step's copy could not be made and the user chose not to go on without undo.
    bool BeginUndoStep(const UndoInfo& info);
    void EndUndoStep();
    // Called by a handler that turned out to change nothing its step could detect (a turn
    // that ran out of memory): the open step is dropped.
    void CancelUndoStep();
    // Move's handler tells the offset it applied, for the inverse Move.
    void NoteMoveOffset(std::int32_t dx, std::int32_t dy);
    // The rectangle an Area step copies: the selection, else (or while a paste floats) the grid.
    QRect UndoArea() const;
    // The document was saved: the grid as it is now is the clean state.
    void MarkClean();
    // New or Open put a document in place: the clean state is the grid after the step that
    // did it, or (outside a step: at start-up) the history starts afresh.
    void OnDocumentLoaded();
    // The history's byte limit (tests set a small one).
    void SetUndoLimit(std::size_t bytes) { m_history.SetLimit(bytes); }
    const CUndoHistory& History() const { return m_history; }
    void OnUpdateInputSelect(CCmdUI& cmdUI) const;
    // As the general rule, and only with a selection.
    void OnUpdateSelection(CCmdUI& cmdUI) const;
    // As the general rule, and only with a selection or a floating paste (which they turn).
    void OnUpdateSelectionOrPaste(CCmdUI& cmdUI) const;
    // Enabled with a selection or a floating paste, also while running (no cell changes).
    void OnUpdateRemoveSelection(CCmdUI& cmdUI) const;
    // Always enabled; checked for the mode that pastes use (the command's id tells which).
    void OnUpdatePasteMode(CCmdUI& cmdUI) const;
    // Always enabled; checked while Evolution Infinity stops by itself at a settled state.
    void OnUpdateStopWhenSettled(CCmdUI& cmdUI) const;
    // Always enabled; checked while the population graph shows.
    void OnUpdatePopulationGraph(CCmdUI& cmdUI) const;
    // Always enabled (the run's speed changes while it goes).
    void OnUpdateRunSpeed(CCmdUI& cmdUI) const;

    // Whatever changes the cells other than a step (open, new, a fill, an import, a paste, a
    // load, an edit, a transform, a rule) calls this: the live count and the density are
    // counted anew, the run's settlement watch starts over, and the next zoomed-out paint
    // summarises the cells again.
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
    // The scale: pixels a cell side (1..32; the Property dialog offers 2..32), or minus the
    // cells a pixel stands for a side (-2, -4, ... -kMostCellsPerPixel).
    std::int32_t m_nCellSize = 8;
    // Set by the zoom commands: a grid narrower or shorter than the window is centred in it.
    bool m_bCentred = false;
    // What the left button paints: 1, 3 or 4; or kSelectInput, where it selects.
    std::int32_t m_nInputState = Newborn;
    std::int32_t m_nSpeed = 2; // 0..4: 50, 100, 500, 2000, 4000 ms
    bool m_bDrawLine = true;
    std::unique_ptr<QImage> m_pTileBitmap; // strip of the current cell size
    std::unique_ptr<CTileDC> m_pTileDC; // copies tiles out of m_pTileBitmap
    std::unique_ptr<CBackBufferDC> m_pBackBuffer;
    bool m_bRunning = false;
    std::int32_t m_nSkip = 1; // N: generations per Evolution N and per tick
    QPoint m_ptLastCell { -1, -1 };
    // The selected cells, inside the grid, or none.
    std::optional<CellRect> m_selection;
    // The pattern that Paste made, following the pointer until a click places it; its top-left
    // cell is m_ptPaste (any cell, also off the grid).
    std::optional<CellPattern> m_paste;
    QPoint m_ptPaste;
    QImage m_pastePicture; // the paste's cells, one pixel each, translucent; null when too large
    PasteMode m_nPasteMode = PasteMode::Copy;

    static constexpr std::int32_t kSelectInput = 5;

    // Pane 0 of the status bar (selection sizes, cells cut, the paste's help).
    void ShowMessage(const QString& text);
    // Starts a floating paste of the pattern (the clipboard's, or a test's) under the pointer,
    // else at the selection's top-left cell, else at the top-left cell in view.
    void BeginPaste(CellPattern pattern);

    bool m_bStopWhenSettled = true;
    bool m_bGraphShown = false; // the frame keeps it in step with the graph's dock
    std::int32_t m_nSpeedBoost = 0; // past the fastest Play Speed: 2^boost x N per tick

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool CellInGrid(QPoint cell) const;
    // Sets a cell from the mouse, into the stroke under way.
    void PaintCell(QPoint cell, CellState state);
    void EndStroke();
    // Evolution Infinity's run is one step, from its start to its stop.
    bool BeginRunStep(); // false: the user chose not to run without undo
    void EndRunStep();
    // After a command amid a run: the run's next step, without asking.
    void RestartRunStep();
    // The document's modified flag (and so the title) from the history and the open steps;
    // also after each tick of a run.
    void UpdateModified();
    // A grid copy of `label` before a change. Without memory for it the user is asked: true
    // with a null step to go on without undo, false to leave the change undone.
    bool CopyForUndo(const char* label, std::unique_ptr<CUndoStep>& step);
    void PushStep(std::unique_ptr<CUndoStep> step);
    void AfterUndoRedo();

    CUndoHistory m_history;
    std::unique_ptr<CUndoStep> m_pStroke; // the mouse stroke under way
    std::unique_ptr<CUndoStep> m_pRunStep; // the grid before Evolution Infinity started
    bool m_bRunWithoutUndo = false; // the run started without its copy
    std::int64_t m_nRunGeneration = 0; // the generation the run's step started from
    bool m_bRunPainted = false; // a cell was painted while the run's step is open
    // The command step between BeginUndoStep and EndUndoStep.
    bool m_bStepOpen = false;
    const UndoInfo* m_pStepInfo = nullptr;
    std::unique_ptr<CUndoStep> m_pStep;
    bool m_bStepWithoutUndo = false; // going on without a copy: the history is forgotten
    bool m_bStepCancelled = false;
    bool m_bMoveNoted = false;
    std::int32_t m_nMoveX = 0, m_nMoveY = 0;
    bool m_bCleanAfterStep = false;
    // The selection drawn by a left drag in the Select input state or with Shift held.
    void BeginSelection(QPoint cell);
    void ExtendSelection(QPoint cell);
    // Sets or removes the selection, repaints its outline and says its size.
    void SetSelection(std::optional<CellRect> selection);
    // Moves the floating paste so that its top-left cell is `cell`; EndPaste drops it;
    // PlacePaste combines it with the cells there (Paste Mode) and ends it.
    void MovePaste(QPoint cell);
    void EndPaste();
    void PlacePaste(QPoint cell);
    // The floating paste replaced by its mirror or turn, about its centre.
    void TurnPaste(CellPattern turned);
    void RotateSelection(bool bLeft);
    void SetPasteMode(PasteMode mode);
    // Puts the rectangle's cells on the clipboard; false (after saying so) when memory ran out.
    bool CopyToClipboard(const CellRect& rect);
    // Repaints `before` (the overlay's pixels before a change) and the selection's outline and
    // floating paste as they are now; the back buffer holds no overlay, so a partial repaint of
    // both areas suffices.
    void RedrawOverlay(const QRect& before);
    QRect OverlayRect() const;
    // The outline and the translucent paste over the cells, in client coordinates.
    void DrawOverlay(QPainter& dc) const;
    // After a layout: the selection clipped to the grid, none when nothing of it is left.
    void ClipSelection();
    // The selection's size and place in the message pane ("Ready" without one).
    void ShowSelection();

    QPoint m_ptSelectAnchor;
    bool m_bSelecting = false;
    bool m_bPlacingClick = false; // the left button went down to place a paste
    // Cells to logical pixels of the scrollable area and back, at the current scale.
    QPoint LogicalFromCell(QPoint cell) const;
    // Where the grid's pixel (0, 0) is on the client area when the scroll position is 0.
    // The columns of units (cells, or blocks below one pixel a cell) from (i0, j0) on, as the
    // paint reads them: the grid, a kept summary level or blocks summarised for this paint.
    const std::uint8_t* UnitColumns(int i0, int j0, int columns, int rows, std::ptrdiff_t& stride);
    // The state a unit shows: the cell, or its block's most important state.
    int UnitState(QPoint cell);
    // False at the smallest scale, and once the whole grid is at most 16 pixels each way.
    bool CanZoomOut() const;
    // The scale at which a `cells` rectangle fits `client` pixels, the largest that does.
    static int FittingScale(QSize cells, QSize client);

    QPoint m_ptMargin;
    CCellSummary m_summary;
    bool m_bSummaryStale = true;
    const CCellGrid* m_pSummaryGrid = nullptr;
    std::int64_t m_nSummaryGeneration = 0;
    std::vector<std::uint8_t> m_blocks; // this paint's blocks below the kept levels
    // Middle-button drag: where it started, on the client area and in the scroll position.
    QPoint m_ptPanFrom;
    QPoint m_ptPanScroll;
    int m_nWheelDelta = 0; // wheel turns short of a notch, kept for the next

    // Where the back buffer was last placed, in logical pixels (x0, y0).
    QPoint m_ptBufferOrigin;
    // The units (cells, or blocks below one pixel a cell) the last full draw put into the back
    // buffer, from its top-left corner; the grid it drew; whether the buffer still holds that
    // picture, kept up to date by InvalidateChanges and DrawCell.
    QRect m_rcBufferUnits;
    const CCellGrid* m_pBufferGrid = nullptr;
    bool m_bBufferCurrent = false;
    // Takes the grid's changed tiles into m_changedTiles (false: any cell may have changed) and
    // brings the block summary along: the changed blocks, or all of it when next needed.
    bool TakeChanges();
    std::vector<CellRect> m_changedTiles;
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
