// The repaint of a run: after each step only the tiles the grid changed are drawn into the back
// buffer and repainted, at every scale, and the screen then shows exactly what a full repaint
// shows; whatever the grid cannot account for, or most of the window changing, repaints all.
#include "WindowFixture.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"
#include "StepConfig.h"

#include <QScreen>

#include <functional>
#include <random>
#include <vector>

namespace {

// The view's client area as it is on the screen now, without painting anything again.
QImage OnScreen(const AppWindow& w)
{
    const QPixmap window = w.Frame()->screen()->grabWindow(w.Frame()->winId());
    const QPoint at = w.Viewport()->mapTo(w.Frame(), QPoint(0, 0));
    return window.toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(at, w.Viewport()->size()));
}

// The screen after a full repaint from the grid alone (the block summary made afresh), which
// the view is then left showing.
QImage FullRepaint(AppWindow& w)
{
    w.View()->GridChanged();
    w.View()->Invalidate(false);
    QCoreApplication::processEvents();
    return OnScreen(w);
}

QString FirstDifference(const QImage& shown, const QImage& full)
{
    if (shown.size() != full.size())
        return QStringLiteral("the sizes differ");
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != full.pixel(x, y))
                return QStringLiteral("client pixel (%1, %2) is #%3, a full repaint shows #%4")
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(full.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0'));
    return QString();
}

std::int64_t Area(const QRegion& region)
{
    std::int64_t area = 0;
    for (const QRect& r : region)
        area += std::int64_t(r.width()) * r.height();
    return area;
}

void PlaceGlider(CCellGrid& g, int x, int y)
{
    for (auto [dx, dy] : { std::pair { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } })
        g.SetCell(x + dx, y + dy, Newborn);
}

// A glider about to cross the bottom-right corner of a torus, a blinker, and a newborn block
// that turns Survivor in the first step; the view scrolled to that corner.
void SetUpRun(AppWindow& w, int scale, int width, int height)
{
    CTessarel4View* view = w.View();
    CCellGrid& g = *w.Grid();
    g.Resize(width, height);
    g.m_topology = Torus;
    g.Clear();
    PlaceGlider(g, width - 6, height - 6);
    // The blinker in a tile of its own, which no step computes once it repeats.
    for (const int y : { height - 40, height - 39, height - 38 })
        g.SetCell(width - 100, y, Newborn);
    for (auto [x, y] : { std::pair { 60, 60 }, { 61, 60 }, { 60, 61 }, { 61, 61 } })
        g.SetCell(width - x, height - y, Newborn);
    // An overlay over changing cells: drawn over the picture after partial repaints too.
    view->m_selection = CellRect { width - 20, height - 20, width - 2, height - 2 };
    view->m_nCellSize = scale;
    view->OnInitialUpdate();
    QCoreApplication::processEvents();
    view->ScrollToPosition(QPoint(view->GetTotalSize().width(), view->GetTotalSize().height()));
    QCoreApplication::processEvents();
}

} // namespace

class ViewRepaintTest : public QObject {
    Q_OBJECT
private slots:
    void sparseRunRepaintsOnlyChangedTiles_data();
    void sparseRunRepaintsOnlyChangedTiles();
    void editsScrollsAndTicksBetweenSteps();
    void changesTheGridCannotPlaceRepaintAll();
};

void ViewRepaintTest::sparseRunRepaintsOnlyChangedTiles_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("share");
    // From 32 pixels a cell (a corner of the grid in view) to blocks of 16 x 16 cells a pixel
    // (the whole grid, read from the kept summary levels). `share`: the most of the client area
    // a step may repaint, in per cent; at 8 pixels a cell a tile is a third of the window, at 32
    // larger than all of it, and changing tiles may repaint it all.
    QTest::addRow("32") << 32 << 256 << 192 << 100;
    QTest::addRow("8") << 8 << 512 << 384 << 100;
    QTest::addRow("2") << 2 << 448 << 320 << 25;
    QTest::addRow("1") << 1 << 512 << 384 << 25;
    QTest::addRow("1:2") << -2 << 1024 << 768 << 25;
    QTest::addRow("1:16") << -16 << 2048 << 1536 << 25;
}

void ViewRepaintTest::sparseRunRepaintsOnlyChangedTiles()
{
    QFETCH(int, scale);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, share);
    AppWindow w;
    QVERIFY(w.started);
    w.Frame()->resize(1000, 800);
    QCoreApplication::processEvents();
    CTessarel4View* view = w.View();
    SetUpRun(w, scale, width, height);
    const std::int64_t client = std::int64_t(view->GetClientRect().width()) * view->GetClientRect().height();
    int repainted = 0;
    for (int i = 0; i < 48; ++i) {
        const std::int64_t full = view->m_nFullDraws;
        view->OnEvolution1();
        QCoreApplication::processEvents();
        const QString where = QStringLiteral("generation %1").arg(i + 1);
        QVERIFY2(Area(view->m_rgnChanged) * 100 <= client * share, qPrintable(where));
        if (share < 100) {
            QVERIFY2(view->m_nFullDraws == full, qPrintable(where));
            QVERIFY2(!view->m_rgnChanged.isEmpty(), qPrintable(where));
        }
        repainted += !view->m_rgnChanged.isEmpty();
        // Several steps at a time (an odd number, for the blinker), so that a fault that lasts
        // shows too; the full repaint then starts the next round.
        if (i % 5 == 4) {
            const QImage shown = OnScreen(w);
            const QString fault = FirstDifference(shown, FullRepaint(w));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(where, fault)));
        }
    }
    // The glider went across the corner's joins.
    QCOMPARE(w.Grid()->GetCell(width - 1, height - 1), Empty);
    QCOMPARE(w.Grid()->m_generation, 48);
}

void ViewRepaintTest::editsScrollsAndTicksBetweenSteps()
{
    // Mouse edits, scrolls, zooms and run ticks of several generations between the looks.
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    SetUpRun(w, 4, 600, 500);
    view->m_nSkip = 5;
    std::mt19937 rng(1224);
    for (int i = 0; i < 40; ++i) {
        QString what;
        switch (rng() % 5) {
        case 0: {
            what = QStringLiteral("mouse edit");
            const QPoint at(int(rng() % 200) + 5, int(rng() % 200) + 5);
            w.Press(Qt::LeftButton, at);
            w.Move(at + QPoint(12, 4), Qt::LeftButton);
            w.Release(Qt::LeftButton, at + QPoint(12, 4));
            break;
        }
        case 1:
            what = QStringLiteral("scroll");
            view->ScrollToPosition(view->GetDeviceScrollPosition() - QPoint(int(rng() % 9), int(rng() % 7)));
            break;
        case 2:
            what = QStringLiteral("zoom");
            view->m_nCellSize = view->m_nCellSize == 4 ? 1 : 4;
            view->Layout();
            break;
        default:
            what = QStringLiteral("a tick of N");
            view->OnEvolutionN();
            break;
        }
        QCoreApplication::processEvents();
        view->OnEvolution1();
        QCoreApplication::processEvents();
        const QImage shown = OnScreen(w);
        const QString fault = FirstDifference(shown, FullRepaint(w));
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("after %1 (%2): %3").arg(i).arg(what, fault)));
    }
}

void ViewRepaintTest::changesTheGridCannotPlaceRepaintAll()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    SetUpRun(w, 2, 400, 300);
    view->OnEvolution1();
    QCoreApplication::processEvents();
    QVERIFY(!view->m_rgnChanged.isEmpty() && view->m_rgnChanged != QRegion(view->GetClientRect()));
    // A transform, a step on the dense path, a soup that changes most of the window: each
    // repaints the whole client area, and shows what a full repaint shows.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        { "a mirror", [&] { view->m_pGrid->ReverseLR(); } },
        { "the dense step",
            [&] {
                SetStepSparse(StepSparse::Off);
                view->m_pGrid->Evolve(1);
                SetStepSparse(StepSparse::Auto);
            } },
        { "a soup",
            [&] {
                std::srand(5);
                view->m_pGrid->FillRandom(40);
                // Past the generation that computes every tile, so the soup's tiles are told.
                view->m_pGrid->Evolve(1);
                std::vector<CellRect> tiles;
                QVERIFY(!view->m_pGrid->TakeChangedTiles(tiles));
            } },
    };
    for (const auto& c : cases) {
        c.change();
        const std::int64_t full = view->m_nFullDraws;
        view->OnEvolution1();
        QCoreApplication::processEvents();
        QVERIFY2(view->m_rgnChanged == QRegion(view->GetClientRect()), c.what);
        QVERIFY2(view->m_nFullDraws == full + 1, c.what);
        const QImage shown = OnScreen(w);
        const QString fault = FirstDifference(shown, FullRepaint(w));
        QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(c.what, fault)));
    }
}

QTEST_MAIN(ViewRepaintTest)
#include "ViewRepaintTest.moc"
