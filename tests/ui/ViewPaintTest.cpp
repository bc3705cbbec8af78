// What the view shows: every tile at every cell size with and without the grid line, the
// scrolled paint offset, and a fresh back buffer that starts black.
#include "WindowFixture.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"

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

QTEST_MAIN(ViewPaintTest)
#include "ViewPaintTest.moc"
