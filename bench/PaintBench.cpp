// A whole-window repaint of the view (1920 x 1080 client area, offscreen) of a dense random grid
// at each cell size, against copying the back buffer's bytes once.
#include "BenchSupport.h"

#include "CBackBufferDC.h"
#include "CTessarel4View.h"
#include "CTileDC.h"
#include "RandomGrid.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr int kCellSizes[] = { 2, 4, 8, 16, 32 };

QApplication& App()
{
    static int argc = 1;
    static char name[] = "tessarel_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals may be gone by the time statics are torn down.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct PaintFixture {
    std::unique_ptr<CTessarel4View> view;
    int cellSize = 0;
    std::vector<std::uint8_t> copy;
};

PaintFixture& Fixture(int cellSize)
{
    App();
    // Never destroyed either, for the same reason: the view must not outlive the application.
    static PaintFixture& f = *new PaintFixture;
    if (f.cellSize == cellSize)
        return f;
    f.view = std::make_unique<CTessarel4View>();
    auto grid = std::make_unique<CCellGrid>();
    grid->Resize(kClientWidth / cellSize + 8, kClientHeight / cellSize + 8);
    std::mt19937 rng(static_cast<unsigned>(cellSize));
    RandomizeCells(*grid, rng, CellMix { 30, 25, 10, 5 });
    f.view->SetGrid(std::move(grid));
    f.view->m_nCellSize = cellSize;
    f.view->resize(kClientWidth, kClientHeight);
    f.view->show();
    QApplication::processEvents();
    // The scroll bars take their room from the widget: grow it until the client area is full.
    const QSize client = f.view->viewport()->size();
    f.view->resize(2 * kClientWidth - client.width(), 2 * kClientHeight - client.height());
    QApplication::processEvents();
    f.view->OnInitialUpdate();
    QApplication::processEvents();
    f.copy.assign(static_cast<std::size_t>(f.view->m_pBackBuffer->m_bitmap.sizeInBytes()), 0);
    f.cellSize = cellSize;
    return f;
}

void Repaint(int cellSize)
{
    PaintFixture& f = Fixture(cellSize);
    f.view->Invalidate(false);
    f.view->viewport()->repaint();
}

void CopyBackBuffer(int cellSize)
{
    PaintFixture& f = Fixture(cellSize);
    const QImage& image = f.view->m_pBackBuffer->m_bitmap;
    std::memcpy(f.copy.data(), image.constBits(), f.copy.size());
    benchmark::DoNotOptimize(f.copy.data());
}

// The cells alone, as the paint draws them into the back buffer, without the copy onto the
// window; with AVX2 or with 16-byte stores.
void DrawCells(int cellSize, bool avx2)
{
    PaintFixture& f = Fixture(cellSize);
    CTessarel4View& view = *f.view;
    const CCellGrid& grid = *view.m_pGrid;
    const int columns = std::min(kClientWidth / cellSize + 2, grid.m_width);
    const int rows = std::min(kClientHeight / cellSize + 2, grid.m_height);
    view.m_pTileDC->UseAvx2(avx2);
    view.m_pTileDC->CopyCells(*view.m_pBackBuffer, 0, 0, grid.Column(0), grid.Column(1) - grid.Column(0),
        columns, rows, view.m_bDrawLine ? 1 : 0);
    view.m_pTileDC->UseAvx2(true);
    benchmark::DoNotOptimize(view.m_pBackBuffer->m_bitmap.constBits());
}

double BufferBytes(int cellSize)
{
    return 4.0 * (kClientWidth + 2 * cellSize) * (kClientHeight + 2 * cellSize);
}

// One tick of continuous evolution at "Very High" (50 ms) with N = 1 on a 4096 x 4096 soup in a
// full-size window at the default cell size: the step, the status refresh and the repaint.
constexpr int kTickSize = 4096;
constexpr double kTickPeriodSeconds = 0.050;

CTessarel4View& TickView()
{
    App();
    static CTessarel4View* view = [] {
        auto* v = new CTessarel4View;
        auto grid = std::make_unique<CCellGrid>();
        grid->Resize(kTickSize, kTickSize);
        grid->m_topology = Torus;
        grid->FillRandom(50);
        v->SetGrid(std::move(grid));
        v->m_nSpeed = 0;
        v->m_nSkip = 1;
        v->resize(kClientWidth, kClientHeight);
        v->show();
        QApplication::processEvents();
        v->OnInitialUpdate();
        QApplication::processEvents();
        return v;
    }();
    return *view;
}

// The zoom benchmarks: a size x size 50% soup in the same 1920 x 1080 client area at every
// scale from 32 pixels a cell down to the one that fits the grid, scrolled to the middle.
struct ZoomFixture {
    std::unique_ptr<CTessarel4View> view;
    int size = 0;
    int scale = 0;
    std::vector<std::uint8_t> copy;
};

std::vector<int> ZoomSizes()
{
    if (Options().quick)
        return { 1024, 4096 };
    return { 1024, 4096, 32000 };
}

// 32, 16, ... 1, -2, -4, ... down to the first scale at which the whole grid fits.
std::vector<int> ZoomScales(int size)
{
    std::vector<int> scales;
    for (int scale = CTessarel4View::kLargestCellSize;; scale = CTessarel4View::ZoomedOut(scale)) {
        scales.push_back(scale);
        if ((CTessarel4View::PixelsFor(size, scale) <= kClientWidth
                && CTessarel4View::PixelsFor(size, scale) <= kClientHeight)
            || scale == -CTessarel4View::kMostCellsPerPixel)
            return scales;
    }
}

std::string ScaleName(int scale) { return scale > 0 ? std::to_string(scale) : "1:" + std::to_string(-scale); }

// The view shows the grid in a 1920 x 1080 client area.
void ShowGrid(CTessarel4View& view, std::unique_ptr<CCellGrid> grid)
{
    view.SetGrid(std::move(grid));
    view.resize(kClientWidth, kClientHeight);
    view.show();
    QApplication::processEvents();
}

// At the scale, scrolled to the middle of the grid.
void SetCentredScale(CTessarel4View& view, int scale)
{
    view.m_nCellSize = scale;
    view.m_bCentred = true;
    // The scroll bars come and go with the scale: keep the client area at 1920 x 1080.
    for (int round = 0; round < 3; ++round) {
        view.Layout();
        QApplication::processEvents();
        const QSize client = view.viewport()->size();
        if (client == QSize(kClientWidth, kClientHeight))
            break;
        view.resize(view.size() + QSize(kClientWidth, kClientHeight) - client);
        QApplication::processEvents();
    }
    const QSize total = view.GetTotalSize();
    view.ScrollToPosition(QPoint(total.width() - kClientWidth, total.height() - kClientHeight) / 2);
}

ZoomFixture& Zoom(int size, int scale)
{
    App();
    static ZoomFixture& f = *new ZoomFixture;
    if (f.size != size) {
        // The old grid goes first: two of the largest would not fit many machines.
        f.view.reset();
        f.view = std::make_unique<CTessarel4View>();
        auto grid = std::make_unique<CCellGrid>();
        grid->Resize(size, size);
        grid->m_topology = Torus;
        grid->FillRandom(50);
        ShowGrid(*f.view, std::move(grid));
        f.size = size;
        f.scale = 0;
    }
    if (f.scale != scale) {
        CTessarel4View& view = *f.view;
        SetCentredScale(view, scale);
        view.Summary();
        f.copy.assign(static_cast<std::size_t>(view.m_pBackBuffer->m_bitmap.sizeInBytes()), 0);
        f.scale = scale;
    }
    return f;
}

void ZoomRepaint(int size, int scale)
{
    ZoomFixture& f = Zoom(size, scale);
    f.view->Invalidate(false);
    f.view->viewport()->repaint();
}

void ZoomCopy(int size, int scale)
{
    ZoomFixture& f = Zoom(size, scale);
    std::memcpy(f.copy.data(), f.view->m_pBackBuffer->m_bitmap.constBits(), f.copy.size());
    benchmark::DoNotOptimize(f.copy.data());
}

// After a step: the summary is built again from the whole grid, then the paint.
void ZoomRepaintChanged(int size, int scale)
{
    ZoomFixture& f = Zoom(size, scale);
    f.view->GridChanged();
    f.view->Invalidate(false);
    f.view->viewport()->repaint();
}

void SummaryBuild(int size)
{
    ZoomFixture& f = Zoom(size, ZoomScales(size).back());
    f.view->GridChanged();
    benchmark::DoNotOptimize(&f.view->Summary());
}

// A sparse run: blinkers 256 cells apart (each across a tile border, so two tiles each) in a
// size x size torus, in the same window at a scale, scrolled to the middle. Each iteration is a
// tick of one generation and its repaint: only the changed tiles (InvalidateChanges, as a run
// paints) or the whole window (as before).
struct SparseRunFixture {
    std::unique_ptr<CTessarel4View> view;
    int size = 0;
    int scale = 0;
};

std::vector<int> SparseRunScales(int size) { return { 8, 1, ZoomScales(size).back() }; }

SparseRunFixture& SparseRun(int size, int scale)
{
    App();
    static SparseRunFixture& f = *new SparseRunFixture;
    if (f.size != size) {
        f.view.reset();
        f.view = std::make_unique<CTessarel4View>();
        auto grid = std::make_unique<CCellGrid>();
        grid->Resize(size, size);
        grid->m_topology = Torus;
        grid->Clear();
        constexpr int kSpacing = 256;
        for (int x = kSpacing / 2; x < size; x += kSpacing)
            for (int y = kSpacing / 2; y < size; y += kSpacing)
                for (int d = -1; d <= 1; ++d)
                    grid->SetCell(x, y + d, Newborn);
        ShowGrid(*f.view, std::move(grid));
        f.size = size;
        f.scale = 0;
    }
    if (f.scale != scale) {
        CTessarel4View& view = *f.view;
        SetCentredScale(view, scale);
        // Two generations, so that the step knows the blinkers' tiles repeat.
        view.m_pGrid->Evolve(2);
        view.Invalidate(false);
        view.viewport()->repaint();
        f.scale = scale;
    }
    return f;
}

void SparseRunTick(int size, int scale, bool changedOnly)
{
    CTessarel4View& view = *SparseRun(size, scale).view;
    view.m_pGrid->Evolve(1);
    if (changedOnly) {
        view.InvalidateChanges();
        view.viewport()->repaint(view.m_rgnChanged);
    } else {
        // The repaint as every tick made it before (the block summary below one pixel a cell
        // follows the changed tiles in both; its rebuild is paint/zoom-changed).
        view.Invalidate(false);
        view.viewport()->repaint();
    }
}

std::vector<int> SparseRunSizes()
{
    if (Options().quick)
        return { 4096 };
    return { 4096, 32000 };
}

void Tick()
{
    CTessarel4View& view = TickView();
    view.OnTimer(1);
    view.viewport()->repaint();
}

} // namespace

void RegisterPaintBenchmarks()
{
    for (const int c : kCellSizes) {
        const std::string s = std::to_string(c);
        AddBench(
            "paint/repaint/cell" + s, BufferBytes(c), "bytes", [c] { Repaint(c); }, [c] { Fixture(c); });
        AddBench(
            "paint/cells/cell" + s, BufferBytes(c), "bytes", [c] { DrawCells(c, true); },
            [c] { Fixture(c); });
        AddBench(
            "paint/cells-sse2/cell" + s, BufferBytes(c), "bytes", [c] { DrawCells(c, false); },
            [c] { Fixture(c); });
        AddBench(
            "paint/copy/cell" + s, BufferBytes(c), "bytes", [c] { CopyBackBuffer(c); }, [c] { Fixture(c); });
    }
    AddBench("paint/tick/4096", 1.0, "ticks", Tick, [] { TickView(); });
    for (const int n : SparseRunSizes()) {
        for (const int scale : SparseRunScales(n)) {
            const std::string name = std::to_string(n) + "/" + ScaleName(scale);
            AddBench(
                "paint/sparse-tick/" + name, 1.0, "ticks", [n, scale] { SparseRunTick(n, scale, true); },
                [n, scale] { SparseRun(n, scale); });
            AddBench(
                "paint/sparse-tick-full/" + name, 1.0, "ticks",
                [n, scale] { SparseRunTick(n, scale, false); }, [n, scale] { SparseRun(n, scale); });
        }
    }
    for (const int n : ZoomSizes()) {
        const std::string size = std::to_string(n);
        for (const int scale : ZoomScales(n)) {
            const std::string name = size + "/" + ScaleName(scale);
            AddBench(
                "paint/zoom/" + name, 1.0, "paints", [n, scale] { ZoomRepaint(n, scale); },
                [n, scale] { Zoom(n, scale); });
            AddBench(
                "paint/zoom-copy/" + name, 1.0, "copies", [n, scale] { ZoomCopy(n, scale); },
                [n, scale] { Zoom(n, scale); });
        }
        const int fit = ZoomScales(n).back();
        AddBench(
            "paint/zoom-changed/" + size, 1.0, "paints", [n, fit] { ZoomRepaintChanged(n, fit); },
            [n, fit] { Zoom(n, fit); });
        AddBench(
            "paint/summary/" + size, double(n) * n, "cells", [n] { SummaryBuild(n); },
            [n, fit] { Zoom(n, fit); });
    }
}

bool ReportPaintTargets()
{
    bool all = true;
    for (const int c : kCellSizes) {
        const std::string s = std::to_string(c);
        if (const Measured slower = RateRatio("paint/copy/cell" + s, "paint/repaint/cell" + s))
            all &= Target(
                "repaint of 1920 × 1080 at cell size " + s + ", × the time of one copy of the back buffer",
                slower, "%.2f×", Goal::AtMost, 3.0);
    }
    for (const int n : ZoomSizes()) {
        const std::string size = std::to_string(n);
        for (const int scale : ZoomScales(n)) {
            const std::string name = size + "/" + ScaleName(scale);
            const std::string where = "repaint of 1920 × 1080, " + size + "² at scale " + ScaleName(scale);
            if (n <= 4096) {
                if (const Measured slower = RateRatio("paint/zoom-copy/" + name, "paint/zoom/" + name))
                    all &= Target(where + ", × the time of one copy of the back buffer", slower, "%.2f×",
                        Goal::AtMost, 3.0);
            } else if (scale == ZoomScales(n).back()) {
                if (const Measured ms = TimePerItem("paint/zoom/" + name, 1000.0))
                    all &= Target(where + " (zoomed to fit), ms", ms, "%.2f ms", Goal::AtMost, 50.0);
            } else if (const Measured ms = TimePerItem("paint/zoom/" + name, 1000.0)) {
                Info(where + ", ms", ms, "%.2f ms");
            }
        }
        if (const Measured ms = TimePerItem("paint/zoom-changed/" + size, 1000.0))
            Info(size + "² zoomed to fit, first repaint after a step (summary rebuilt), ms", ms, "%.2f ms");
    }
    for (const int n : SparseRunSizes()) {
        for (const int scale : SparseRunScales(n)) {
            const std::string name = std::to_string(n) + "/" + ScaleName(scale);
            const Measured changed = TimePerItem("paint/sparse-tick/" + name, 1000.0);
            const Measured whole = TimePerItem("paint/sparse-tick-full/" + name, 1000.0);
            if (changed && whole) {
                Info("a tick of blinkers 256 apart in " + std::to_string(n) + "² at scale " + ScaleName(scale)
                        + ", changed tiles repainted, ms",
                    changed, "%.3f ms");
                Info("  the same with the whole window repainted, ms", whole, "%.3f ms");
            }
        }
    }
    if (const Measured ms = TimePerItem("paint/tick/4096", 1000.0))
        all &= Target("one tick at Very High, N = 1, 4096² in a 1920 × 1080 window, ms of the timer's period",
            ms, "%.1f ms", Goal::AtMost, 1000.0 * kTickPeriodSeconds);
    return all;
}
