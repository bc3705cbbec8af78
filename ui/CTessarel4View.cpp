#include "CTessarel4View.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"
#include "CMainFrame.h"
#include "CTessarel4Doc.h"
#include "CTileDC.h"
#include "CUndoStep.h"
#include "GridCells.h"
#include "TileStrips.h"

#include <algorithm>
#include <utility>

CTessarel4View::CTessarel4View(QWidget* parent)
    : CScrollView(parent)
    , m_pGrid(std::make_unique<CCellGrid>())
{
    setObjectName(QStringLiteral("View"));
    connect(&m_worker, &CGridWorker::blockingChanged, this, [this](bool bBlocking) {
        if (!bBlocking)
            AfterWork();
        else if (CMainFrame* frame = GetParentFrame())
            frame->UpdateCommandUI();
    });
}

CTessarel4View::~CTessarel4View() = default;

CTessarel4Doc* CTessarel4View::GetDocument() const
{
    return static_cast<CTessarel4Doc*>(CScrollView::GetDocument());
}

CMainFrame* CTessarel4View::GetParentFrame() const
{
    return qobject_cast<CMainFrame*>(CScrollView::GetParentFrame());
}

void CTessarel4View::SetGrid(std::unique_ptr<CCellGrid> pGrid)
{
    if (!pGrid)
        return;
    m_pGrid = std::move(pGrid);
    GridChanged(true);
}

void CTessarel4View::ResetGrid()
{
    m_pGrid->Resize(CCellGrid::kDefaultSize, CCellGrid::kDefaultSize);
    m_pGrid->Clear();
    // A new document starts without a selection or a paste.
    m_selection.reset();
    m_paste.reset();
    m_pastePicture = QImage();
    GridChanged(true);
    Layout();
}

void CTessarel4View::GridChanged(bool bNewHistory)
{
    m_bSummaryStale = true;
    if (IsGridBusy())
        return;
    Recount();
    m_watch.Reset();
    if (bNewHistory) {
        std::lock_guard lock(m_seriesLock);
        m_series.Clear();
    }
    if (CMainFrame* frame = GetParentFrame())
        frame->UpdateStatus(std::nullopt, m_pGrid.get());
}

void CTessarel4View::Recount()
{
    const CellCounts counts = CountCells(*m_pGrid);
    m_nLive = counts.live;
    m_nWallLife = counts.wallLife;
    m_nChanging = counts.nonWall - counts.wallLife;
    m_pGrid->m_density = StepDensity(counts);
}

void CTessarel4View::SetCellCounted(int x, int y, CellState state)
{
    const CellState old = m_pGrid->GetCell(x, y);
    const auto fixed = [](CellState s) { return int(s == Wall || s == WallLife); };
    m_nLive += int(IsLive(state)) - int(IsLive(old));
    m_nWallLife += int(state == WallLife) - int(old == WallLife);
    m_nChanging += fixed(old) - fixed(state);
    m_pGrid->SetCell(x, y, state);
    m_pGrid->m_density = m_nChanging ? double(m_nLive - m_nWallLife) / double(m_nChanging) : 0.0;
    if (old != state)
        m_watch.Reset();
}

void CTessarel4View::OnInitialUpdate()
{
    GridChanged();
    Layout();
}

void CTessarel4View::Layout()
{
    // Setting the scroll sizes may show or hide scroll bars, which resizes the viewport and
    // would lay out again from inside this layout.
    m_bInLayout = true;
    CScrollView::OnInitialUpdate();
    // The grid may have a new size (an open, a turn, the Property dialog).
    ClipSelection();
    const int c = m_nCellSize;
    const int side = std::max(c, 1);
    const QSize total(PixelsFor(m_pGrid->m_width, c), PixelsFor(m_pGrid->m_height, c));
    SetScrollSizes(total);
    const QRect client = GetClientRect();
    m_ptMargin = m_bCentred ? QPoint(std::max(0, (client.width() - total.width()) / 2),
                     std::max(0, (client.height() - total.height()) / 2))
                            : QPoint();

    m_pBackBuffer.reset();
    m_pBackBuffer
        = std::make_unique<CBackBufferDC>(this, client.width() + 2 * side, client.height() + 2 * side);

    m_pTileDC.reset();
    m_pTileBitmap.reset();
    m_pTileBitmap = std::make_unique<QImage>(c >= 2 ? LoadTileStrip(TileStripResource(c)) : PixelStrip());
    m_pTileDC = std::make_unique<CTileDC>(m_pTileBitmap.get(), side);
    m_bBufferCurrent = false;
    m_bInLayout = false;

    if (!m_bFirstLayout && !IsGridBusy()) {
        if (CMainFrame* frame = GetParentFrame())
            frame->UpdateStatus(std::nullopt, m_pGrid.get());
    }
    Invalidate(true);
    m_bFirstLayout = false;
}

void CTessarel4View::OnSize(int, int, int)
{
    // The layout reads the grid's size, which an open on the worker may be changing.
    if (IsGridBusy())
        m_bLayoutPending = true;
    else if (!m_bInLayout)
        Layout();
}

void CTessarel4View::AfterWork()
{
    if (IsGridBusy())
        return;
    // The job stepped, read or wrote the grid: the cells it changed are repainted, and the
    // zoomed-out summary follows them (InvalidateChanges). The counts and the run's watch are
    // the job's own to keep (AfterSteps, the open).
    if (std::exchange(m_bLayoutPending, false)) {
        m_bSummaryStale = true;
        OnInitialUpdate();
    } else {
        InvalidateChanges();
    }
    UpdateModified();
    if (CMainFrame* frame = GetParentFrame()) {
        frame->UpdateStatus(std::nullopt, m_pGrid.get());
        frame->UpdateCommandUI();
    }
}

void CTessarel4View::RunOnWorker(
    const QString& label, CGridWorker::Job job, bool bCancel, CGridWorker::ProgressText text)
{
    WaitForWork();
    m_worker.Run(label, std::move(job), bCancel, this, std::move(text));
}

void CTessarel4View::WaitForWork()
{
    if (!IsWorkBlocking())
        m_worker.Wait();
}

bool CTessarel4View::IsImmediate(std::int64_t steps) const
{
    // 64 x 64 cells for 4096 generations: a few milliseconds.
    constexpr std::int64_t kImmediateCellGenerations = std::int64_t(1) << 24;
    return std::int64_t(m_pGrid->m_width) * m_pGrid->m_height * steps <= kImmediateCellGenerations;
}

bool CTessarel4View::CellInGrid(QPoint cell) const
{
    return cell.x() >= 0 && cell.x() < m_pGrid->m_width && cell.y() >= 0 && cell.y() < m_pGrid->m_height;
}
