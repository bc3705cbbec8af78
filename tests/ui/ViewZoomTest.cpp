// Zoom and pan through the real window: the wheel and the zoom steps keep the cell under the
// pointer, Zoom to Grid and Zoom to Pattern, blocks that show their most important state,
// the cell pane and mouse painting below one pixel a cell, the arrow keys, the middle-button
// drag, and the shortcuts dialog.
#include "WindowFixture.h"

#include "CCellSummary.h"
#include "CShortcutsDlg.h"
#include "CTileDC.h"
#include "CommandIds.h"
#include "TileStrips.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <cstring>
#include <random>
#include <utility>

namespace {
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kGrey = qRgb(128, 128, 128);

void Wheel(AppWindow& w, QPoint at, int notches)
{
    QWheelEvent event(QPointF(at), QPointF(w.Viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.Viewport(), &event);
}

// A grid of `side` x `side` cells, all Empty, laid out.
void BigGrid(AppWindow& w, int side)
{
    w.Grid()->Resize(side, side);
    w.View()->OnInitialUpdate();
    QCoreApplication::processEvents();
}

// The block (of `scale` < 0) or the cell holding `cell`.
QPoint UnitOf(QPoint cell, int scale)
{
    // QPoint's own division rounds.
    return scale > 0 ? cell : QPoint(cell.x() / -scale * -scale, cell.y() / -scale * -scale);
}

int CountPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}
} // namespace

class ViewZoomTest : public QObject {
    Q_OBJECT
private slots:
    void wheelKeepsTheCellUnderThePointer();
    void zoomStepsKeepTheMiddleCell();
    void zoomOutStopsAtASmallGrid();
    void zoomToGridShowsAllOfIt();
    void zoomToPatternCentresTheLiveCells();
    void blocksShowTheirMostImportantState();
    void randomGridAtAPixelAndBelow_data();
    void randomGridAtAPixelAndBelow();
    void cellPaneAndPaintingBelowOnePixel();
    void arrowKeysAndMiddleButtonPan();
    void propertyCellSizeIsAZoom();
    void shortcutsDialogListsTheZooms();
};

void ViewZoomTest::wheelKeepsTheCellUnderThePointer()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 4096);
    const QPoint pointer(301, 207);
    view->ScrollToPosition(QPoint(2048 * 8, 2048 * 8) - pointer + QPoint(5, 3));
    const QPoint cell = view->CellFromPoint(pointer);
    QCOMPARE(cell, QPoint(2048, 2048));
    // In to 32 pixels a cell, then out to one pixel per 4 x 4 cells (the grid still wider and
    // taller than the window): the cell stays under the pointer, or in the block that is.
    for (const auto& [notches, scale] : { std::pair { 1, 16 }, { 1, 32 }, { 1, 32 }, { -1, 16 }, { -2, 4 },
             { -2, 1 }, { -1, -2 }, { -1, -4 } }) {
        Wheel(w, pointer, notches);
        QCOMPARE(view->m_nCellSize, scale);
        QCOMPARE(view->CellFromPoint(pointer), UnitOf(cell, scale));
        QCOMPARE(w.Frame()->GetPaneText(1),
            QString::asprintf("(%5d, %5d)", UnitOf(cell, scale).x(), UnitOf(cell, scale).y()));
    }
    // The paint follows: the pixel under the pointer shows the cell's block.
    w.Grid()->SetCell(cell.x(), cell.y(), Survivor);
    view->GridChanged();
    view->Invalidate(false);
    QCOMPARE(w.Grab().pixel(pointer), kGreen);
}

void ViewZoomTest::zoomStepsKeepTheMiddleCell()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 4096);
    view->ScrollToPosition(QPoint(1000 * 8, 3000 * 8));
    const QPoint middle = view->GetClientRect().center();
    const QPoint cell = view->CellFromPoint(middle);
    // By the shortcuts: Ctrl+= and ] in, Ctrl+- and [ out.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int scale;
    } steps[] = { { Qt::Key_Equal, Qt::ControlModifier, 16 }, { Qt::Key_BracketRight, {}, 32 },
        { Qt::Key_Minus, Qt::ControlModifier, 16 }, { Qt::Key_BracketLeft, {}, 8 },
        { Qt::Key_BracketLeft, {}, 4 }, { Qt::Key_BracketLeft, {}, 2 }, { Qt::Key_BracketLeft, {}, 1 },
        { Qt::Key_BracketLeft, {}, -2 } };
    for (const auto& step : steps) {
        QTest::keyClick(w.Frame(), step.key, step.modifiers);
        QCOMPARE(view->m_nCellSize, step.scale);
        QVERIFY2(
            view->CellFromPoint(middle) == UnitOf(cell, step.scale), qPrintable(QString::number(step.scale)));
    }
    // The cells show at every scale: the tile strip is the scale's.
    QCOMPARE(view->m_pTileDC->CellSize(), 1);
    QCOMPARE(view->GetTotalSize(), QSize(2048, 2048));
}

void ViewZoomTest::zoomOutStopsAtASmallGrid()
{
    // The 64 x 64 grid: out to 16 x 16 pixels and no further, by the wheel and the command.
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    w.Grid()->SetCell(63, 63, Survivor);
    Wheel(w, QPoint(10, 10), -20);
    QCOMPARE(view->m_nCellSize, -4);
    w.Frame()->GetAction(ID_VIEW_ZOOMOUT)->trigger();
    QCOMPARE(view->m_nCellSize, -4);
    // Set below that by hand, the whole grid is one pixel in its most important colour.
    view->m_nCellSize = -CTessarel4View::kMostCellsPerPixel;
    view->OnInitialUpdate();
    QCOMPARE(view->GetTotalSize(), QSize(1, 1));
    QCOMPARE(QColor(w.Grab().pixel(view->RectFromCell(QPoint(0, 0)).topLeft())), QColor(kGreen));
    Wheel(w, QPoint(0, 0), 1);
    QCOMPARE(view->m_nCellSize, -CTessarel4View::kMostCellsPerPixel / 2);
}

void ViewZoomTest::zoomToGridShowsAllOfIt()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 4096);
    // The top-left quadrant is live, the rest empty.
    for (int x = 0; x < 2048; ++x)
        std::memset(w.Grid()->Column(x), Survivor, 2048);
    view->GridChanged();
    QTest::keyClick(w.Frame(), Qt::Key_F, Qt::ShiftModifier);
    const int scale = view->m_nCellSize;
    QVERIFY2(scale < 0, qPrintable(QString::number(scale)));
    const int side = CTessarel4View::PixelsFor(4096, scale);
    const QSize client = view->GetClientRect().size();
    // The whole grid fits, at the largest scale that does, with no scroll bars, centred.
    QVERIFY(side <= client.width() && side <= client.height());
    QVERIFY(2 * side > client.width() || 2 * side > client.height());
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(0, 0));
    QCOMPARE(view->RectFromCell(QPoint(0, 0)).topLeft(),
        QPoint((client.width() - side) / 2, (client.height() - side) / 2));
    // On the screen the live quadrant covers a quarter of the grid's area, in its corner.
    const QImage shown = w.Grab();
    QCOMPARE(CountPixels(shown, kGreen), side * side / 4);
    const QRect quadrant(view->RectFromCell(QPoint(0, 0)).topLeft(), QSize(side / 2, side / 2));
    QCOMPARE(CountPixels(shown.copy(quadrant), kGreen), side * side / 4);
    QCOMPARE(CountPixels(shown, kBlack), client.width() * client.height() - side * side / 4);
}

void ViewZoomTest::zoomToPatternCentresTheLiveCells()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 4096);
    // A glider far out, and walls, which are not live.
    for (const QPoint& p :
        { QPoint(3001, 100), QPoint(3002, 101), QPoint(3000, 102), QPoint(3001, 102), QPoint(3002, 102) })
        w.Grid()->SetCell(p.x(), p.y(), Newborn);
    w.Grid()->SetCell(5, 5, Wall);
    view->GridChanged();
    QTest::keyClick(w.Frame(), Qt::Key_F);
    QCOMPARE(view->m_nCellSize, 32);
    const QPoint middle = view->RectFromCell(QPoint(3001, 101)).center();
    const QPoint client = view->GetClientRect().center();
    QVERIFY2((middle - client).manhattanLength() <= 32,
        qPrintable(QStringLiteral("(%1, %2)").arg(middle.x()).arg(middle.y())));
    QCOMPARE(QColor(w.Grab().pixel(view->RectFromCell(QPoint(3001, 100)).center())), QColor(kYellow));

    // A wide pattern fits along its width; nothing live is Zoom to Grid.
    w.Grid()->SetCell(1000, 101, Survivor);
    view->GridChanged();
    QTest::keyClick(w.Frame(), Qt::Key_F);
    const QRect left = view->RectFromCell(QPoint(1000, 101));
    const QRect right = view->RectFromCell(QPoint(3002, 101));
    QVERIFY(view->GetClientRect().contains(left) && view->GetClientRect().contains(right));
    QVERIFY2(right.right() - left.left() > view->GetClientRect().width() / 2,
        qPrintable(QString::number(view->m_nCellSize)));
    w.Grid()->Clear();
    view->GridChanged();
    QTest::keyClick(w.Frame(), Qt::Key_F);
    const int scale = view->m_nCellSize;
    w.Frame()->GetAction(ID_VIEW_ZOOMGRID)->trigger();
    QCOMPARE(view->m_nCellSize, scale);
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(0, 0));
}

void ViewZoomTest::blocksShowTheirMostImportantState()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 4096);
    view->m_nCellSize = -64;
    view->OnInitialUpdate();
    // Each 64 x 64 block below holds one lone cell at some place, or a mix.
    const struct {
        QPoint block;
        std::vector<std::pair<QPoint, CellState>> cells;
        QRgb shown;
    } blocks[] = {
        { { 3, 5 }, { { { 17, 63 }, Newborn } }, kYellow },
        { { 0, 0 }, { { { 0, 0 }, Survivor } }, kGreen },
        { { 63, 63 }, { { { 63, 63 }, Wall } }, kGrey },
        { { 10, 1 }, { { { 1, 1 }, Wall }, { { 40, 2 }, Survivor }, { { 3, 50 }, Wall } }, kGreen },
        { { 11, 1 }, { { { 1, 1 }, Survivor }, { { 40, 2 }, Newborn }, { { 3, 50 }, WallLife } }, kYellow },
        { { 12, 1 }, {}, kBlack },
    };
    for (const auto& b : blocks)
        for (const auto& [at, state] : b.cells)
            w.Grid()->SetCell(b.block.x() * 64 + at.x(), b.block.y() * 64 + at.y(), state);
    view->GridChanged();
    view->Invalidate(false);
    const QImage shown = w.Grab();
    for (const auto& b : blocks) {
        const QRect pixel = view->RectFromCell(b.block * 64 + QPoint(31, 31));
        QCOMPARE(pixel.size(), QSize(1, 1));
        QCOMPARE(QColor(shown.pixel(pixel.topLeft())), QColor(b.shown));
    }
    // A step changes the generation: the next paint summarises the new cells.
    w.Grid()->Clear();
    w.Grid()->SetCell(2000, 2000, Wall);
    w.Grid()->Evolve(1);
    view->Invalidate(false);
    const QImage after = w.Grab();
    QCOMPARE(CountPixels(after, kGrey), 1);
    QCOMPARE(CountPixels(after, kYellow) + CountPixels(after, kGreen), 0);
}

void ViewZoomTest::randomGridAtAPixelAndBelow_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("avx2");
    for (int scale : { 1, -2, -8 })
        for (bool avx2 : { true, false })
            if (!avx2 || CTileDC::Avx2Available())
                QTest::addRow("%d %s", scale, avx2 ? "avx2" : "plain") << scale << avx2;
}

void ViewZoomTest::randomGridAtAPixelAndBelow()
{
    // A sparse random grid of every state, larger than the window at a pixel a cell, painted
    // whole at an odd scroll position and at the far corner: each pixel against the colour of
    // its cell's or block's most important state, read cell by cell.
    QFETCH(int, scale);
    QFETCH(bool, avx2);
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    w.Grid()->Resize(2100, 1500);
    std::mt19937 rng(static_cast<unsigned>(100 + scale));
    for (int x = 0; x < 2100; ++x)
        for (int y = 0; y < 1500; ++y)
            if (rng() % 16 == 0)
                w.Grid()->SetCell(x, y, static_cast<CellState>(1 + rng() % 4));
    view->m_nCellSize = scale;
    view->OnInitialUpdate();
    view->m_pTileDC->UseAvx2(avx2);
    const QImage colours = PixelStrip();
    const int n = std::max(1, -scale);
    const QSize total = view->GetTotalSize();
    const QSize client = view->GetClientRect().size();
    for (const QPoint scroll :
        { QPoint(37, 11), QPoint(total.width() - client.width(), total.height() - client.height()) }) {
        view->ScrollToPosition(QPoint(std::max(0, scroll.x()), std::max(0, scroll.y())));
        const QImage shown = w.Grab();
        for (int py = 0; py < shown.height(); ++py) {
            for (int px = 0; px < shown.width(); ++px) {
                const QPoint cell = view->CellFromPoint(QPoint(px, py));
                QRgb want = kBlack;
                if (cell.x() < 2100 && cell.y() < 1500) {
                    std::uint8_t rank = 0;
                    for (int x = cell.x(); x < std::min(2100, cell.x() + n); ++x)
                        for (int y = cell.y(); y < std::min(1500, cell.y() + n); ++y)
                            rank = std::max(rank, SummaryRank(w.Grid()->GetCell(x, y)));
                    want = colours.pixel(RankedState(rank), 0);
                }
                if ((shown.pixel(px, py) & 0xffffff) != (want & 0xffffff))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2), cell (%3, %4)")
                                         .arg(px)
                                         .arg(py)
                                         .arg(cell.x())
                                         .arg(cell.y())));
            }
        }
    }
}

void ViewZoomTest::cellPaneAndPaintingBelowOnePixel()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 1024);
    view->m_nCellSize = -4;
    view->OnInitialUpdate();
    w.Move(QPointF(10.5, 20.5));
    QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(   40,    80)"));
    // A click paints the block's top-left cell, and its pixel shows it at once.
    view->m_nInputState = Wall;
    w.Press(Qt::LeftButton, QPointF(10.5, 20.5));
    QCOMPARE(w.Grid()->GetCell(40, 80), Wall);
    QCOMPARE(QColor(w.Grab().pixel(10, 20)), QColor(kGrey));
    // A drag paints each newly entered block once; erasing clears the pixel again.
    for (int x = 11; x <= 14; ++x)
        w.Move(QPointF(x + 0.5, 20.5), Qt::LeftButton);
    w.Release(Qt::LeftButton, QPointF(14.5, 20.5));
    for (int x = 40; x <= 56; ++x)
        QCOMPARE(w.Grid()->GetCell(x, 80), x % 4 == 0 ? Wall : Empty);
    w.Grid()->SetCell(41, 81, Survivor);
    view->GridChanged();
    view->Invalidate(false);
    QCOMPARE(QColor(w.Grab().pixel(10, 20)), QColor(kGreen));
    w.Press(Qt::RightButton, QPointF(10.5, 20.5));
    QCOMPARE(w.Grid()->GetCell(40, 80), Empty);
    // The block still holds the survivor, which the pixel keeps showing.
    QCOMPARE(QColor(w.Grab().pixel(10, 20)), QColor(kGreen));
    w.Grid()->SetCell(41, 81, Empty);
    w.Press(Qt::RightButton, QPointF(10.5, 20.5));
    QCOMPARE(QColor(w.Grab().pixel(10, 20)), QColor(kBlack));
    QCOMPARE(QColor(w.Grab().pixel(11, 20)), QColor(kGrey));

    // At one pixel a cell, every cell is its own pixel.
    view->m_nCellSize = 1;
    view->OnInitialUpdate();
    w.Move(QPointF(700.5, 300.5));
    QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(  700,   300)"));
    view->m_nInputState = Newborn;
    w.Press(Qt::LeftButton, QPointF(700.5, 300.5));
    QCOMPARE(w.Grid()->GetCell(700, 300), Newborn);
    QCOMPARE(QColor(w.Grab().pixel(700, 300)), QColor(kYellow));
    QCOMPARE(QColor(w.Grab().pixel(701, 300)), QColor(kBlack));
}

void ViewZoomTest::arrowKeysAndMiddleButtonPan()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    BigGrid(w, 1024);
    view->ScrollToPosition(QPoint(1000, 1000));
    const QSize client = view->GetClientRect().size();
    const struct {
        Qt::Key key;
        QPoint by;
    } keys[] = { { Qt::Key_Right, { client.width() / 10, 0 } }, { Qt::Key_Down, { 0, client.height() / 10 } },
        { Qt::Key_Left, { -client.width() / 10, 0 } }, { Qt::Key_Up, { 0, -client.height() / 10 } },
        { Qt::Key_Up, { 0, -client.height() / 10 } } };
    QPoint expected(1000, 1000);
    for (const auto& k : keys) {
        QTest::keyClick(view, k.key);
        expected += k.by;
        QCOMPARE(view->GetDeviceScrollPosition(), expected);
    }
    // The middle button drags the grid along with the pointer.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 300),
        w.Viewport()->mapToGlobal(QPointF(300, 300)), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.Viewport(), &press);
    w.Move(QPointF(250, 280), Qt::MiddleButton);
    QCOMPARE(view->GetDeviceScrollPosition(), expected + QPoint(50, 20));
    w.Move(QPointF(320, 330), Qt::MiddleButton);
    QCOMPARE(view->GetDeviceScrollPosition(), expected + QPoint(-20, -30));
    // Panning paints nothing.
    for (int x = 0; x < 1024; ++x)
        QVERIFY(!std::memchr(std::as_const(*w.Grid()).Column(x), Newborn, 1024));

    // Zoomed out past the Property dialog's sizes, Page Up and Down move a window's height (at
    // those sizes they keep the scroll bars' page, a tenth of the grid).
    BigGrid(w, 4096);
    view->ZoomTo(1, QPoint());
    view->ScrollToPosition(QPoint(0, 0));
    const int page = view->GetClientRect().height();
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(0, page));
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(0, 2 * page));
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(0, page));
}

void ViewZoomTest::propertyCellSizeIsAZoom()
{
    // Zoomed out, the Property dialog shows no pixel size; choosing one there goes back to the
    // tiles of that size.
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    w.Grid()->SetCell(2, 0, Survivor);
    w.Frame()->GetAction(ID_VIEW_ZOOMOUT)->trigger();
    w.Frame()->GetAction(ID_VIEW_ZOOMOUT)->trigger();
    w.Frame()->GetAction(ID_VIEW_ZOOMOUT)->trigger();
    w.Frame()->GetAction(ID_VIEW_ZOOMOUT)->trigger();
    QCOMPARE(view->m_nCellSize, -2);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* pixel = dialog->findChild<QComboBox*>(QStringLiteral("IDC_PIXEL_SIZE"));
        QVERIFY(pixel);
        QCOMPARE(pixel->currentIndex(), -1);
        pixel->setCurrentIndex(2);
        dialog->findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    });
    w.Frame()->GetAction(ID_PROPERTY)->trigger();
    QCOMPARE(view->m_nCellSize, 8);
    QCOMPARE(view->m_pTileDC->CellSize(), 8);
    QCOMPARE(view->GetTotalSize(), QSize(512, 512));
    const QRect tile = view->RectFromCell(QPoint(2, 0));
    QCOMPARE(w.Grab().copy(tile), view->m_pTileBitmap->copy(Survivor * 8, 8, 8, 8));
}

void ViewZoomTest::shortcutsDialogListsTheZooms()
{
    AppWindow w;
    QVERIFY(w.started);
    QStringList rows;
    QTimer::singleShot(0, [&rows] {
        auto* dialog = qobject_cast<CShortcutsDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        rows = dialog->Rows();
        dialog->findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
    });
    w.Frame()->GetAction(ID_HELP_SHORTCUTS)->trigger();
    for (const char* row : { "File > New\tCtrl+N", "View > Zoom In\tCtrl++, Ctrl+=, ]",
             "View > Zoom Out\tCtrl+-, [", "View > Zoom to Grid\tShift+F", "View > Zoom to Pattern\tF" })
        QVERIFY2(rows.contains(QString::fromLatin1(row)), qPrintable(rows.join(QLatin1Char('\n'))));
    // Each action answers to every shortcut the dialog lists for it.
    QCOMPARE(w.Frame()->GetAction(ID_VIEW_ZOOMIN)->shortcuts().size(), 3);
    QVERIFY(rows.contains(QStringLiteral("Zoom about the pointer\tMouse wheel")));
}

QTEST_MAIN(ViewZoomTest)
#include "ViewZoomTest.moc"
