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
    if (const Measured ms = TimePerItem("paint/tick/4096", 1000.0))
        all &= Target("one tick at Very High, N = 1, 4096² in a 1920 × 1080 window, ms of the timer's period",
            ms, "%.1f ms", Goal::AtMost, 1000.0 * kTickPeriodSeconds);
    return all;
}
