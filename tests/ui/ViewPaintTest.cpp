// What the view shows: every tile at every cell size with and without the grid line, the
// scrolled paint offset, a fresh back buffer that starts black, scroll bars that show the
// visible part, a screen that matches the grid while cells are edited one by one, and the
// fast whole-window paint (bands of rows, wide stores) against a plain tile-by-tile drawing.
#include "WindowFixture.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"
#include "CTileDC.h"
#include "TileStrips.h"

#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <random>

namespace {
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kLine = qRgb(192, 192, 192);

QImage Tile(const QImage& view, int state, int c) { return view.copy(state * c, 0, c, c); }

QString Hex(QRgb rgb) { return QStringLiteral("#%1").arg(rgb & 0xffffff, 6, 16, QLatin1Char('0')); }

// Checks one grabbed tile against its description; returns an empty string or the fault.
QString CheckTile(const QImage& tile, int state, int c, bool line)
{
    const bool lined = line && c > 2;
    for (int y = 0; y < c; ++y) {
        for (int x = 0; x < c; ++x) {
            const QRgb p = tile.pixel(x, y) & 0xffffff;
            const bool onLine = lined && (x == c - 1 || y == c - 1);
            if (onLine) {
                const QRgb want = (x == c - 1 && y == c - 1) ? kBlack : kLine;
                if (p != (want & 0xffffff))
                    return QStringLiteral("line pixel (%1, %2) is %3").arg(x).arg(y).arg(Hex(p));
                continue;
            }
            bool ok = false;
            switch (state) {
            case Empty:
                ok = p == (kBlack & 0xffffff);
                break;
            case Newborn:
            case Survivor: {
                const QRgb disc = state == Newborn ? kYellow : kGreen;
                // The disc leaves the right column and the bottom row black.
                const bool edge = c > 2 && (x == c - 1 || y == c - 1);
                ok = p == (kBlack & 0xffffff) || (!edge && p == (disc & 0xffffff));
                break;
            }
            case Wall:
                ok = p == (kGrey & 0xffffff);
                break;
            case WallLife: {
                const bool middle = c == 2 || (x >= c / 4 && x < c - c / 4 && y >= c / 4 && y < c - c / 4);
                ok = p == (kGrey & 0xffffff) || (middle && p == (kGreen & 0xffffff));
                break;
            }
            }
            if (!ok)
                return QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(Hex(p));
        }
    }
    // The shapes are there, not just allowed colours.
    const int mid = (c - 1) / 2;
    auto at = [&](int x, int y) { return tile.pixel(x, y) & 0xffffff; };
    switch (state) {
    case Newborn:
    case Survivor: {
        const QRgb disc = (state == Newborn ? kYellow : kGreen) & 0xffffff;
        if (at(mid, mid) != disc)
            return QStringLiteral("no disc in the middle");
        if (c >= 4
            && (at(mid, 0) != disc || at(0, mid) != disc || at(c - 2, mid) != disc || at(mid, c - 2) != disc))
            return QStringLiteral("the disc does not reach the edges of its square");
        if (c >= 4 && at(0, 0) != (kBlack & 0xffffff))
            return QStringLiteral("the disc fills the corner");
        break;
    }
    case WallLife:
        if (c == 2) {
            if (at(0, 0) != at(1, 1) || at(1, 0) != at(0, 1) || at(0, 0) == at(1, 0))
                return QStringLiteral("not a checker");
        } else {
            if (at(0, 0) != (kGrey & 0xffffff) || at(mid, mid) != (kGreen & 0xffffff))
                return QStringLiteral("no green square in the middle");
        }
        break;
    default:
        break;
    }
    return QString();
}
} // namespace

class ViewPaintTest : public QObject {
    Q_OBJECT
private slots:
    void tiles_data();
    void tiles();
    void twoPixelTilesLookTheSameWithAndWithoutLine();
    void scrolledPaintOffset();
    void freshBackBufferIsBlack();
    void backBufferIsTwoCellsLarger();
    void scrollBarsShowTheVisiblePart();
    void screenMatchesTheGridWhileEditing();
    void cellBlocksMatchPlainTiles_data();
    void cellBlocksMatchPlainTiles();
    void scrolledRandomGridMatchesPlainTiles_data();
    void scrolledRandomGridMatchesPlainTiles();
};

void ViewPaintTest::tiles_data()
{
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<bool>("line");
    for (int c : { 2, 4, 8, 16, 32 }) {
        QTest::addRow("%d with line", c) << c << true;
        QTest::addRow("%d without line", c) << c << false;
    }
}

void ViewPaintTest::tiles()
{
    QFETCH(int, cellSize);
    QFETCH(bool, line);
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    for (int s = 0; s < kCellStateCount; ++s)
        w.Grid()->SetCell(s, 0, static_cast<CellState>(s));
    view->m_nCellSize = cellSize;
    view->m_bDrawLine = line;
    view->OnInitialUpdate();
    const QImage shown = w.Grab();
    for (int s = 0; s < kCellStateCount; ++s) {
        const QImage tile = Tile(shown, s, cellSize);
        const QString fault = CheckTile(tile, s, cellSize, line);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("state %1: %2").arg(s).arg(fault)));
        // The cell shows its tile of the strip exactly.
        QCOMPARE(tile, view->m_pTileBitmap->copy(s * cellSize, line ? cellSize : 0, cellSize, cellSize));
    }
    // The cell below shows an Empty tile.
    QVERIFY(CheckTile(shown.copy(0, cellSize, cellSize, cellSize), Empty, cellSize, line).isEmpty());
}

void ViewPaintTest::twoPixelTilesLookTheSameWithAndWithoutLine()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    for (int s = 0; s < kCellStateCount; ++s)
        w.Grid()->SetCell(s, s, static_cast<CellState>(s));
    view->m_nCellSize = 2;
    view->m_bDrawLine = true;
    view->OnInitialUpdate();
    const QImage withLine = w.Grab().copy(0, 0, 10, 10);
    view->m_bDrawLine = false;
    view->Invalidate(false);
    QCOMPARE(w.Grab().copy(0, 0, 10, 10), withLine);
}

void ViewPaintTest::scrolledPaintOffset()
{
    AppWindow w;
    QVERIFY(w.started);
    w.Frame()->resize(300, 300);
    QCoreApplication::processEvents();
    CTessarel4View* view = w.View();
    for (int y = 0; y < 64; ++y) {
        w.Grid()->SetCell(1, y, Wall);
        w.Grid()->SetCell(2, y, Survivor);
    }
    view->ScrollToPosition(QPoint(13, 0));
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(13, 0));
    const QImage shown = w.Grab();
    // Column 1 spans logical x 8..15; placed at logical x 8, the back buffer starts 5 pixels
    // left of the window, so window x 0..2 are its pixels 5..7: wall, wall, grid line.
    QCOMPARE(shown.pixel(0, 3), kGrey);
    QCOMPARE(shown.pixel(1, 3), kGrey);
    QCOMPARE(shown.pixel(2, 3), kLine);
    QCOMPARE(shown.pixel(2, 7), kBlack); // its corner
    // Column 2 begins at window x 3 with the survivor's tile.
    QCOMPARE(shown.copy(3, 0, 8, 8), view->m_pTileBitmap->copy(Survivor * 8, 8, 8, 8));
}

void ViewPaintTest::freshBackBufferIsBlack()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            w.Grid()->SetCell(x, y, Wall);
    view->m_bDrawLine = false;
    view->Invalidate(false);
    QCOMPARE(w.Grab().pixel(300, 100), kGrey);
    // The grid shrinks to 16 x 16 (128 x 128 pixels); beyond it the new buffer shows black,
    // never the walls painted there before.
    w.Grid()->Resize(16, 16);
    view->OnInitialUpdate();
    const QImage shown = w.Grab();
    QCOMPARE(shown.pixel(100, 100), kGrey);
    QCOMPARE(shown.pixel(300, 100), kBlack);
    QCOMPARE(shown.pixel(100, 300), kBlack);
}

void ViewPaintTest::backBufferIsTwoCellsLarger()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    for (int c : { 2, 8, 32 }) {
        view->m_nCellSize = c;
        view->OnInitialUpdate();
        const QRect client = view->GetClientRect();
        QCOMPARE(view->m_pBackBuffer->m_nWidth, client.width() + 2 * c);
        QCOMPARE(view->m_pBackBuffer->m_nHeight, client.height() + 2 * c);
        QCOMPARE(view->GetTotalSize(), QSize(64 * c, 64 * c));
    }
    // A new window size lays out again.
    w.Frame()->resize(500, 400);
    QCoreApplication::processEvents();
    QCOMPARE(view->m_pBackBuffer->m_nWidth, view->GetClientRect().width() + 64);
}

namespace {
// The share of its groove that a scroll bar's thumb takes, as the style draws it.
double ThumbShare(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect thumb
        = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove
        = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    return bar->orientation() == Qt::Horizontal ? double(thumb.width()) / groove.width()
                                                : double(thumb.height()) / groove.height();
}
}

void ViewPaintTest::scrollBarsShowTheVisiblePart()
{
    AppWindow w;
    QVERIFY(w.started);
    w.Frame()->resize(351, 215);
    QCoreApplication::processEvents();
    CTessarel4View* view = w.View();
    const QSize client = view->GetClientRect().size();
    QCOMPARE(view->GetTotalSize(), QSize(512, 512));
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    QVERIFY(h->isVisible() && v->isVisible());
    QCOMPARE(h->maximum(), 512 - client.width());
    QCOMPARE(v->maximum(), 512 - client.height());
    // The thumbs are as long, against their grooves, as the visible part is against the grid.
    QVERIFY2(qAbs(ThumbShare(h) - client.width() / 512.0) < 0.05, qPrintable(QString::number(ThumbShare(h))));
    QVERIFY2(
        qAbs(ThumbShare(v) - client.height() / 512.0) < 0.05, qPrintable(QString::number(ThumbShare(v))));

    // A click in the trough pages by a tenth of the total, an arrow moves by a hundredth.
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(h->value(), 51);
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(h->value(), 56);
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(h->value(), 5);
    h->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(h->value(), 0);
    // Page Down on the view does the same on the vertical bar.
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(v->value(), 51);
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(0, 51));
}

namespace {
// The view's client area as it is on the screen now, without painting anything again.
QImage OnScreen(const AppWindow& w)
{
    const QPixmap window = w.Frame()->screen()->grabWindow(w.Frame()->winId());
    const QPoint at = w.Viewport()->mapTo(w.Frame(), QPoint(0, 0));
    return window.toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(at, w.Viewport()->size()));
}

// Where a pixel of the client area shows a cell of the grid, compares it with that cell's
// tile; returns an empty string or the first difference.
QString CompareWithGrid(const QImage& screen, const CTessarel4View& view)
{
    const CCellGrid& grid = *view.m_pGrid;
    const int c = view.m_nCellSize;
    const QImage strip = view.m_pTileBitmap->convertToFormat(QImage::Format_RGB32);
    const int row = view.m_bDrawLine ? c : 0;
    const QPoint scroll = view.GetDeviceScrollPosition();
    for (int py = 0; py < screen.height(); ++py) {
        const int ly = py + scroll.y();
        if (ly / c >= grid.m_height)
            break;
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(py));
        for (int px = 0; px < screen.width(); ++px) {
            const int lx = px + scroll.x();
            if (lx / c >= grid.m_width)
                break;
            const int state = grid.GetCell(lx / c, ly / c);
            const QRgb want = strip.pixel(state * c + lx % c, row + ly % c);
            if ((line[px] & 0xffffff) != (want & 0xffffff)) {
                return QStringLiteral("client pixel (%1, %2) of cell (%3, %4), state %5: %6 instead of %7")
                    .arg(px)
                    .arg(py)
                    .arg(lx / c)
                    .arg(ly / c)
                    .arg(state)
                    .arg(Hex(line[px]), Hex(want));
            }
        }
    }
    return QString();
}
}

void ViewPaintTest::screenMatchesTheGridWhileEditing()
{
    // A seeded random session of edits (each cell drawn on its own), scrolls, drags straight
    // after a scroll, cell sizes, the grid line and window sizes; after each step the screen
    // itself, not a fresh paint of it, must show the grid.
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    w.Grid()->Resize(90, 70);
    view->OnInitialUpdate();
    w.Frame()->resize(420, 340);
    QCoreApplication::processEvents();
    std::mt19937 rng(20261222);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int sizes[] = { 2, 4, 8, 16, 32 };
    const int inputs[] = { Newborn, Wall, WallLife };
    auto drag = [&] {
        const Qt::MouseButton button = pick(4) == 0 ? Qt::RightButton : Qt::LeftButton;
        const QSize client = w.Viewport()->size();
        QPointF p(pick(client.width()) + 0.5, pick(client.height()) + 0.5);
        w.Press(button, p);
        for (int n = pick(12); n > 0; --n) {
            p += QPointF(pick(2 * view->m_nCellSize + 1) - view->m_nCellSize,
                pick(2 * view->m_nCellSize + 1) - view->m_nCellSize);
            w.Move(p, button);
        }
        w.Release(button, p);
    };
    for (int step = 0; step < 300; ++step) {
        QString what;
        switch (pick(10)) {
        case 0:
            what = QStringLiteral("scroll, then a drag at once");
            view->ScrollToPosition(
                QPoint(pick(view->GetTotalSize().width()), pick(view->GetTotalSize().height())));
            drag();
            break;
        case 1:
            what = QStringLiteral("cell size");
            view->m_nCellSize = sizes[pick(5)];
            view->OnInitialUpdate();
            break;
        case 2:
            what = QStringLiteral("grid line");
            view->m_bDrawLine = !view->m_bDrawLine;
            view->Invalidate(true);
            break;
        case 3:
            what = QStringLiteral("window size");
            w.Frame()->resize(250 + pick(400), 220 + pick(300));
            break;
        case 4:
            what = QStringLiteral("input state");
            view->m_nInputState = inputs[pick(3)];
            drag();
            break;
        default:
            what = QStringLiteral("drag");
            drag();
            break;
        }
        QCoreApplication::processEvents();
        const QString fault = CompareWithGrid(OnScreen(w), *view);
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, fault)));
        QCOMPARE(view->m_pBackBuffer->m_nWidth, view->GetClientRect().width() + 2 * view->m_nCellSize);
        QCOMPARE(view->m_pBackBuffer->m_nHeight, view->GetClientRect().height() + 2 * view->m_nCellSize);
    }
}

namespace {
// The rows of the fast-paint tests: every cell size, with and without the grid line, with the
// 32-byte stores where the processor has them and with 16-byte ones.
void AddPaintPathRows()
{
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("avx2");
    for (int c : { 2, 4, 8, 16, 32 }) {
        for (bool line : { true, false }) {
            for (bool avx2 : { true, false }) {
                if (avx2 && !CTileDC::Avx2Available())
                    continue;
                QTest::addRow(
                    "%d %s line, %s", c, line ? "with" : "without", avx2 ? "avx2" : "16-byte stores")
                    << c << line << avx2;
            }
        }
    }
}

QString FirstDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QStringLiteral("size differs");
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(Hex(got.pixel(x, y)), Hex(want.pixel(x, y)));
        }
    }
    return QString();
}
} // namespace

void ViewPaintTest::cellBlocksMatchPlainTiles_data() { AddPaintPathRows(); }

void ViewPaintTest::cellBlocksMatchPlainTiles()
{
    // Blocks around the band and block sizes of the fast path (16 rows, 16 columns), odd
    // widths (a lone last cell at size 2) and an offset that is not a multiple of anything,
    // into a buffer of a colour no tile has: every tile pixel must be the strip's, and
    // nothing outside the block may change. A few bytes above the last state show its tile.
    QFETCH(int, cellSize);
    QFETCH(bool, line);
    QFETCH(bool, avx2);
    const int c = cellSize;
    const int row = line ? 1 : 0;
    const QImage strip = LoadTileStrip(TileStripResource(c));
    CTileDC tiles(&strip, c);
    tiles.UseAvx2(avx2);
    QCOMPARE(tiles.UsesAvx2(), avx2);
    std::mt19937 rng(static_cast<unsigned>(c * 2 + row));
    const QRgb sentinel = qRgb(255, 0, 255);
    const struct {
        int columns, rows;
    } shapes[] = { { 1, 1 }, { 15, 17 }, { 16, 16 }, { 17, 15 }, { 33, 48 }, { 47, 35 } };
    for (const auto& shape : shapes) {
        const std::ptrdiff_t stride = shape.rows + 3;
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(stride * shape.columns));
        for (auto& cell : cells)
            cell = static_cast<std::uint8_t>(rng() % 64 == 0 ? 5 + rng() % 251 : rng() % kCellStateCount);
        const QPoint at(3, 1);
        CBackBufferDC fast(nullptr, shape.columns * c + 9, shape.rows * c + 5);
        fast.m_bitmap.fill(sentinel);
        CBackBufferDC plain(nullptr, fast.m_nWidth, fast.m_nHeight);
        plain.m_bitmap.fill(sentinel);
        tiles.CopyCells(fast, at.x(), at.y(), cells.data(), stride, shape.columns, shape.rows, row);
        for (int i = 0; i < shape.columns; ++i) {
            for (int j = 0; j < shape.rows; ++j) {
                const int state = std::min<int>(cells[i * stride + j], kCellStateCount - 1);
                for (int py = 0; py < c; ++py)
                    for (int px = 0; px < c; ++px)
                        plain.m_bitmap.setPixel(at.x() + i * c + px, at.y() + j * c + py,
                            strip.pixel(state * c + px, row * c + py));
            }
        }
        const QString fault = FirstDifference(fast.m_bitmap, plain.m_bitmap);
        QVERIFY2(fault.isEmpty(),
            qPrintable(QStringLiteral("%1 x %2 cells: %3").arg(shape.columns).arg(shape.rows).arg(fault)));
    }
}

void ViewPaintTest::scrolledRandomGridMatchesPlainTiles_data() { AddPaintPathRows(); }

void ViewPaintTest::scrolledRandomGridMatchesPlainTiles()
{
    // A random grid of all five states, larger than the window at every size, painted whole
    // at a scroll position between cells and at the far corner (where the grid, not the
    // window, ends the columns and rows drawn); each shown pixel against the cell's tile.
    QFETCH(int, cellSize);
    QFETCH(bool, line);
    QFETCH(bool, avx2);
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    w.Grid()->Resize(437, 351);
    std::mt19937 rng(static_cast<unsigned>(cellSize * 2 + (line ? 1 : 0)));
    for (int x = 0; x < 437; ++x)
        for (int y = 0; y < 351; ++y)
            w.Grid()->SetCell(x, y, static_cast<CellState>(rng() % kCellStateCount));
    view->m_nCellSize = cellSize;
    view->m_bDrawLine = line;
    view->OnInitialUpdate();
    view->m_pTileDC->UseAvx2(avx2);
    const QSize total = view->GetTotalSize();
    const QSize client = view->GetClientRect().size();
    for (const QPoint scroll : { QPoint(7 * cellSize + 1, 6 * cellSize - 1),
             QPoint(total.width() - client.width(), total.height() - client.height()) }) {
        view->ScrollToPosition(scroll);
        QCOMPARE(view->GetDeviceScrollPosition(), scroll);
        const QString fault = CompareWithGrid(w.Grab(), *view);
        QVERIFY2(fault.isEmpty(),
            qPrintable(
                QStringLiteral("scrolled to (%1, %2): %3").arg(scroll.x()).arg(scroll.y()).arg(fault)));
    }
    QCOMPARE(view->m_pTileDC->UsesAvx2(), avx2);
}

QTEST_MAIN(ViewPaintTest)
#include "ViewPaintTest.moc"
