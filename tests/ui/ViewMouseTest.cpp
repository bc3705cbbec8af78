// Mouse editing on the view: which cell a point hits, painting and erasing by drag, the
// left button winning over the right, points beyond the grid, and the cell pane.
#include "WindowFixture.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"

class ViewMouseTest : public QObject {
    Q_OBJECT
private slots:
    void clickHitsTheCell_data();
    void clickHitsTheCell();
    void dragPaintsEveryEnteredCellOnce();
    void rightDragErasesWalls();
    void bothButtonsLeftWins();
    void pointsBeyondTheGridDoNothing();
    void cellPaneFollowsThePointer();
    void pointerInsideAPixel_data();
    void pointerInsideAPixel();
    void editedCellShowsAtOnce();
};

void ViewMouseTest::clickHitsTheCell_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<int>("inputState");
    QTest::addColumn<QPoint>("cell");
    QTest::newRow("(17, 5) life") << QPoint(17, 5) << QPoint(0, 0) << int(Newborn) << QPoint(2, 0);
    QTest::newRow("(7, 7) wall") << QPoint(7, 7) << QPoint(0, 0) << int(Wall) << QPoint(0, 0);
    QTest::newRow("(8, 8) wall life") << QPoint(8, 8) << QPoint(0, 0) << int(WallLife) << QPoint(1, 1);
    QTest::newRow("scrolled") << QPoint(2, 3) << QPoint(13, 21) << int(Newborn) << QPoint(1, 3);
}

void ViewMouseTest::clickHitsTheCell()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, scroll);
    QFETCH(int, inputState);
    QFETCH(QPoint, cell);
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    QCOMPARE(view->m_nCellSize, 8);
    if (!scroll.isNull()) {
        // A small window over the 512 x 512 pixel grid so that it scrolls.
        w.Frame()->resize(300, 300);
        QCoreApplication::processEvents();
        view->ScrollToPosition(scroll);
        QCOMPARE(view->GetDeviceScrollPosition(), scroll);
    }
    view->m_nInputState = inputState;
    w.Press(Qt::LeftButton, point);
    w.Release(Qt::LeftButton, point);
    QCOMPARE(int(w.Grid()->GetCell(cell.x(), cell.y())), inputState);
    int set = 0;
    for (int x = 0; x < w.Grid()->m_width; ++x)
        for (int y = 0; y < w.Grid()->m_height; ++y)
            set += w.Grid()->GetCell(x, y) != Empty;
    QCOMPARE(set, 1);

    // The right button erases the same cell.
    w.Press(Qt::RightButton, point);
    QCOMPARE(w.Grid()->GetCell(cell.x(), cell.y()), Empty);
}

void ViewMouseTest::dragPaintsEveryEnteredCellOnce()
{
    AppWindow w;
    QVERIFY(w.started);
    // Press in cell (0, 2), then move right through cells 1..4 of row 2.
    w.Press(Qt::LeftButton, QPoint(3, 20));
    for (int x = 5; x <= 37; x += 4)
        w.Move(QPoint(x, 20), Qt::LeftButton);
    for (int x = 0; x < 5; ++x)
        QCOMPARE(w.Grid()->GetCell(x, 2), Newborn);
    QCOMPARE(w.Grid()->GetCell(5, 2), Empty);
    QCOMPARE(w.Grid()->GetCell(0, 1), Empty);
    QCOMPARE(w.Grid()->GetCell(0, 3), Empty);

    // Moving about inside the cell last entered does not paint it again.
    w.Grid()->SetCell(4, 2, Survivor);
    w.Move(QPoint(38, 21), Qt::LeftButton);
    w.Move(QPoint(33, 23), Qt::LeftButton);
    QCOMPARE(w.Grid()->GetCell(4, 2), Survivor);
    w.Release(Qt::LeftButton, QPoint(33, 23));

    // Without a button held, moves paint nothing.
    for (int y = 40; y < 80; y += 8)
        w.Move(QPoint(60, y));
    for (int y = 5; y < 10; ++y)
        QCOMPARE(w.Grid()->GetCell(7, y), Empty);
}

void ViewMouseTest::rightDragErasesWalls()
{
    AppWindow w;
    QVERIFY(w.started);
    for (int y = 0; y < 8; ++y)
        w.Grid()->SetCell(3, y, Wall);
    w.Grid()->SetCell(4, 0, WallLife);
    // Down column 3 from row 1 to row 6, with the right button.
    w.Press(Qt::RightButton, QPoint(27, 12));
    for (int y = 12; y <= 52; y += 8)
        w.Move(QPoint(27, y), Qt::RightButton);
    QCOMPARE(w.Grid()->GetCell(3, 0), Wall);
    for (int y = 1; y <= 6; ++y)
        QCOMPARE(w.Grid()->GetCell(3, y), Empty);
    QCOMPARE(w.Grid()->GetCell(3, 7), Wall);
    QCOMPARE(w.Grid()->GetCell(4, 0), WallLife);
}

void ViewMouseTest::bothButtonsLeftWins()
{
    AppWindow w;
    QVERIFY(w.started);
    w.View()->m_nInputState = Wall;
    w.Grid()->SetCell(2, 0, Survivor);
    w.Press(Qt::LeftButton, QPoint(4, 4));
    w.Press(Qt::RightButton, QPoint(4, 4), Qt::LeftButton);
    w.Move(QPoint(20, 4), Qt::LeftButton | Qt::RightButton);
    QCOMPARE(w.Grid()->GetCell(2, 0), Wall);
}

void ViewMouseTest::pointsBeyondTheGridDoNothing()
{
    AppWindow w;
    QVERIFY(w.started);
    // The window is wider than the 64 x 64 grid at 8 pixels: x 512 and on is no cell.
    QVERIFY(w.Viewport()->width() > 600);
    w.Move(QPoint(100, 100));
    const QString cellPane = w.Frame()->GetPaneText(1);
    w.Press(Qt::LeftButton, QPoint(590, 10));
    w.Move(QPoint(595, 20), Qt::LeftButton);
    w.Press(Qt::RightButton, QPoint(590, 10));
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            QCOMPARE(w.Grid()->GetCell(x, y), Empty);
    QCOMPARE(w.Frame()->GetPaneText(1), cellPane);

    // Held outside the window, the pointer paints nothing (the view does not capture it).
    w.Press(Qt::LeftButton, QPoint(1, 1));
    w.Move(QPoint(-3, 1), Qt::LeftButton);
    w.Move(QPoint(1, -5), Qt::LeftButton);
    QCOMPARE(w.Grid()->GetCell(0, 0), Newborn);
    w.Grid()->SetCell(0, 0, Empty);
    w.Move(QPoint(-3, -3), Qt::LeftButton);
    QCOMPARE(w.Grid()->GetCell(0, 0), Empty);
}

void ViewMouseTest::cellPaneFollowsThePointer()
{
    AppWindow w;
    QVERIFY(w.started);
    w.Move(QPoint(4 * 8 + 3, 4 * 8 + 3));
    QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(    4,     4)"));
    QCOMPARE(w.View()->m_ptLastCell, QPoint(4, 4));
    // Moving to the next cell rewrites the other panes too.
    w.Grid()->m_generation = 77;
    w.Grid()->m_density = 0.25;
    w.Grid()->m_topology = KleinUD;
    w.Move(QPoint(5 * 8 + 1, 4 * 8 + 3));
    QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(    5,     4)"));
    QCOMPARE(w.Frame()->GetPaneText(2), QStringLiteral("       77"));
    QCOMPARE(w.Frame()->GetPaneText(3), QStringLiteral("25.000%"));
    QCOMPARE(w.Frame()->GetPaneText(4), QStringLiteral("Klein(UD)"));
}

void ViewMouseTest::pointerInsideAPixel_data()
{
    // A position with a fraction lies in the pixel it falls in; from there, (px + sx) / c.
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPoint>("cell"); // (-1, -1): none
    QTest::newRow("7.6 is in pixel 7") << QPointF(7.6, 5) << QPoint(0, 0);
    QTest::newRow("15.7 is in pixel 15") << QPointF(15.7, 5) << QPoint(1, 0);
    QTest::newRow("both") << QPointF(23.5, 7.99) << QPoint(2, 0);
    QTest::newRow("whole pixel") << QPointF(16, 8) << QPoint(2, 1);
    QTest::newRow("left of the window") << QPointF(-0.4, 3) << QPoint(-1, -1);
    QTest::newRow("above the window") << QPointF(3, -0.5) << QPoint(-1, -1);
}

void ViewMouseTest::pointerInsideAPixel()
{
    QFETCH(QPointF, point);
    QFETCH(QPoint, cell);
    AppWindow w;
    QVERIFY(w.started);
    w.Move(QPointF(40.5, 40.5)); // cell (5, 5) in the cell pane
    const QString before = w.Frame()->GetPaneText(1);
    // A drag from elsewhere enters the point; so does a press of the other button, which Qt
    // delivers here while the first one is held, even outside the window.
    w.Press(Qt::LeftButton, QPointF(100.5, 100.5));
    w.Move(point, Qt::LeftButton);
    int set = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            set += w.Grid()->GetCell(x, y) != Empty;
    const bool hits = cell.x() >= 0;
    QCOMPARE(set, hits ? 2 : 1);
    if (hits) {
        QCOMPARE(w.Grid()->GetCell(cell.x(), cell.y()), Newborn);
        QCOMPARE(w.Frame()->GetPaneText(1), QString::asprintf("(%5d, %5d)", cell.x(), cell.y()));
    } else {
        QCOMPARE(w.Frame()->GetPaneText(1), before);
        w.Grid()->SetCell(0, 0, Wall);
        w.Grid()->SetCell(0, 1, Wall);
    }
    w.Press(Qt::RightButton, point, Qt::LeftButton);
    if (hits) {
        QCOMPARE(w.Grid()->GetCell(cell.x(), cell.y()), Empty);
    } else {
        QCOMPARE(w.Grid()->GetCell(0, 0), Wall);
        QCOMPARE(w.Grid()->GetCell(0, 1), Wall);
    }
}

void ViewMouseTest::editedCellShowsAtOnce()
{
    AppWindow w;
    QVERIFY(w.started);
    w.View()->m_nInputState = Wall;
    w.Press(Qt::LeftButton, QPoint(8 * 3 + 2, 8 * 2 + 2));
    // The cell's square was redrawn on its own, from the back buffer.
    const QImage& buffer = w.View()->m_pBackBuffer->m_bitmap;
    QCOMPARE(QColor(buffer.pixel(8 * 3 + 3, 8 * 2 + 3)), QColor(128, 128, 128));
    QCOMPARE(QColor(w.Grab().pixel(8 * 3 + 3, 8 * 2 + 3)), QColor(128, 128, 128));
}

QTEST_MAIN(ViewMouseTest)
#include "ViewMouseTest.moc"
