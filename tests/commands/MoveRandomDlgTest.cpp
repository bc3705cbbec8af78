/*
 * Drives the Move and Random Input dialogs through their edits, slider and buttons, and checks
 * what they show, where the focus goes and what they do to the grid. Each test builds its own
 * CCellGrid and gives the dialog its address, so an accepted OK changes that grid in place and no
 * test depends on another. ShowActive comes before focus checks and input, because keyboard focus
 * needs an active window. The expected cells come from a second grid moved directly, a snapshot
 * taken beforehand or a plain fill of one state.
 */
#include "CMoveDlg.h"
#include "CRandomInputDlg.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"

#include <QSlider>
#include <QtTest>

namespace {

// A small asymmetric pattern on a torus, so that any shift shows.
void Pattern(CCellGrid& grid)
{
    // Four different states, no two in the same row or column, so that swapped axes or a changed
    // state show in the comparison too.
    grid.m_topology = Torus;
    grid.SetCell(1, 0, Newborn);
    grid.SetCell(2, 1, Survivor);
    grid.SetCell(0, 2, WallLife);
    grid.SetCell(5, 9, Wall);
}

} // namespace

class MoveRandomDlgTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moveOpensAtZeroWithFocusOnOk();
    void moveOffsets_data();
    void moveOffsets();
    void refusedMoveThenValidMovesOnce();
    void moveCancelChangesNothing();

    void randomPercentFollowsThumb();
    void randomFillAtBounds_data();
    void randomFillAtBounds();
    void randomCancelChangesNothing();
};

void MoveRandomDlgTest::moveOpensAtZeroWithFocusOnOk()
{
    CCellGrid grid;
    CMoveDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Move"));
    QCOMPARE(Edit(dlg, IDC_X_AXIS)->text(), QStringLiteral("0"));
    QCOMPARE(Edit(dlg, IDC_Y_AXIS)->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), Button(dlg, IDOK));
    // Four Tabs starting from OK must come back to OK, so this check relies on the focus verified
    // just before it.
    QCOMPARE(TabCycle(4), (QList<int> { IDCANCEL, IDC_X_AXIS, IDC_Y_AXIS, IDOK }));
}

void MoveRandomDlgTest::moveOffsets_data()
{
    QTest::addColumn<QString>("dx");
    QTest::addColumn<QString>("dy");
    QTest::addColumn<int>("refused"); // the field that OK refuses, or 0
    QTest::addColumn<int>("expectDx"); // the shift that an accepted OK applies
    QTest::addColumn<int>("expectDy");
    QTest::newRow("0, 0") << "0"
                          << "0" << 0 << 0 << 0;
    // Both limits are accepted and one step past each is refused: 32000 moves, 32001 doesn't.
    QTest::newRow("32000 across") << "32000"
                                  << "0" << 0 << 32000 << 0;
    QTest::newRow("-32000 down") << "3"
                                 << "-32000" << 0 << 3 << -32000;
    QTest::newRow("32001 across") << "32001"
                                  << "0" << int(IDC_X_AXIS) << 0 << 0;
    QTest::newRow("-32001 down") << "0"
                                 << "-32001" << int(IDC_Y_AXIS) << 0 << 0;
    QTest::newRow("not a number") << "1.5"
                                  << "0" << int(IDC_X_AXIS) << 0 << 0;
}

void MoveRandomDlgTest::moveOffsets()
{
    QFETCH(QString, dx);
    QFETCH(QString, dy);
    QFETCH(int, refused);
    // Zero can stand for "nothing refused" because the two edits have nonzero ids.
    const bool accepted = refused == 0;
    QFETCH(int, expectDx);
    QFETCH(int, expectDy);

    CCellGrid grid;
    Pattern(grid);
    CCellGrid expected;
    Pattern(expected);
    // In a refused row the expected grid keeps the bare pattern, so the same comparison below
    // proves that a refusal moved nothing.
    if (accepted)
        expected.Move(expectDx, expectDy);

    MessageCapture boxes;
    CMoveDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_X_AXIS)->setText(dx);
    Edit(dlg, IDC_Y_AXIS)->setText(dy);
    Button(dlg, IDOK)->click();
    QCOMPARE(dlg.isVisible(), !accepted);
    QCOMPARE(Cells(grid), Cells(expected));
    if (accepted) {
        QVERIFY(boxes.texts.isEmpty());
    } else {
        // A number out of range and text that is no integer, such as 1.5, get the same message,
        // and the focus goes to the field at fault.
        QCOMPARE(
            boxes.texts, QStringList { QStringLiteral("Please enter an integer between -32000 and 32000.") });
        QCOMPARE(QApplication::focusWidget(), Edit(dlg, refused));
    }
}

void MoveRandomDlgTest::refusedMoveThenValidMovesOnce()
{
    CCellGrid grid;
    Pattern(grid);
    CCellGrid expected;
    Pattern(expected);
    expected.Move(2, 3);

    MessageCapture boxes;
    CMoveDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("2"));
    // X is valid and Y is not. Had the first OK already applied X, the second would add to it and
    // the pattern would end 4 across instead of 2.
    Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("32001"));
    Button(dlg, IDOK)->click();
    QVERIFY(dlg.isVisible());
    Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("3"));
    Button(dlg, IDOK)->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(Cells(grid), Cells(expected));
}

void MoveRandomDlgTest::moveCancelChangesNothing()
{
    CCellGrid grid;
    Pattern(grid);
    const QByteArray before = Cells(grid);
    CMoveDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("5"));
    // Escape goes to the dialog itself and must reject it with the typed 5 still in the field.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(Cells(grid), before);
}

void MoveRandomDlgTest::randomPercentFollowsThumb()
{
    CCellGrid grid;
    CRandomInputDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Random Input Grid"));
    auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(IDC_RANDOM_SLIDER));
    QVERIFY(slider);
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 100);
    QCOMPARE(Edit(dlg, IDC_RANDOM_PERCENT)->text(), QStringLiteral("0%"));
    QVERIFY(Edit(dlg, IDC_RANDOM_PERCENT)->isReadOnly());
    QCOMPARE(QApplication::focusWidget(), Button(dlg, IDOK));
    QCOMPARE(TabCycle(4), (QList<int> { IDCANCEL, IDC_RANDOM_SLIDER, IDC_RANDOM_PERCENT, IDOK }));

    // The percent text has to follow a move made in code as well as the keys: Right adds one step,
    // 37 to 38, and End jumps to the maximum.
    slider->setSliderPosition(37);
    QCOMPARE(Edit(dlg, IDC_RANDOM_PERCENT)->text(), QStringLiteral("37%"));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(Edit(dlg, IDC_RANDOM_PERCENT)->text(), QStringLiteral("38%"));
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(Edit(dlg, IDC_RANDOM_PERCENT)->text(), QStringLiteral("100%"));
}

void MoveRandomDlgTest::randomFillAtBounds_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("state");
    // Only at the two ends is the result of a random fill certain for each cell, so the whole grid
    // can be compared with one state.
    QTest::newRow("0%") << 0 << int(Empty);
    QTest::newRow("100%") << 100 << int(Newborn);
}

void MoveRandomDlgTest::randomFillAtBounds()
{
    QFETCH(int, percent);
    QFETCH(int, state);
    CCellGrid grid;
    Pattern(grid);
    // Extra walls show that the fill replaces them too, rather than going around them.
    grid.SetCell(7, 7, Wall);
    grid.SetCell(8, 8, WallLife);
    grid.m_generation = 5;
    CRandomInputDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    qobject_cast<QSlider*>(dlg.GetDlgItem(IDC_RANDOM_SLIDER))->setValue(percent);
    Button(dlg, IDOK)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // One byte a cell for a new grid of 64 by 64, 4096 in all. The generation set above must
    // survive the fill.
    QCOMPARE(Cells(grid), QByteArray(64 * 64, char(state)));
    QCOMPARE(grid.m_generation, 5);
}

void MoveRandomDlgTest::randomCancelChangesNothing()
{
    CCellGrid grid;
    Pattern(grid);
    const QByteArray before = Cells(grid);
    CRandomInputDlg dlg(&grid);
    QVERIFY(ShowActive(dlg));
    qobject_cast<QSlider*>(dlg.GetDlgItem(IDC_RANDOM_SLIDER))->setValue(50);
    Button(dlg, IDCANCEL)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(Cells(grid), before);
}

QTEST_MAIN(MoveRandomDlgTest)
#include "MoveRandomDlgTest.moc"
