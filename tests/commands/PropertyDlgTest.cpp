/*
 * Drives the property dialog through its own widgets and checks what reaches the grid and the view
 * settings. Each test builds a grid and a ViewSettings, hands their addresses to the dialog, shows
 * it, changes fields and then presses OK, Cancel or Default. The tests hold the dialog to an
 * all-or-nothing rule: nothing is written before OK, and an OK that is refused leaves the dialog
 * open and every target as it was. The grid's rule is compared as text through Rule, and the
 * settings are compared as one struct.
 */
#include "CPropertyDlg.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {

// The view's settings at start-up.
struct ViewSettings {
    // A cell size of 8 and a speed of 2 are what the dialog shows as " 8pixel" and "Middle" in
    // startsFromGridAndView.
    int cellSize = 8;
    int speed = 2;
    int skip = 1;
    bool drawLine = true;
    // Compares all four fields, so one QCOMPARE against ViewSettings {} proves that none of them
    // was written.
    bool operator==(const ViewSettings&) const = default;
};

// Gives null when the id belongs to no combo box, so a wrong id crashes the test at the first use.
QComboBox* Combo(const CDialogBase& dlg, int id) { return qobject_cast<QComboBox*>(dlg.GetDlgItem(id)); }

// The rule as "B3/S23".
QString Rule(const CCellGrid& grid)
{
    // Digits are added in ascending order, so equal rules give equal text: born 3 and 6 with
    // survive 2 and 3 gives "B36/S23", and no digits at all gives "B/S".
    QString text = QStringLiteral("B");
    for (int i = 0; i < 9; ++i)
        if (grid.m_born[i])
            text += QString::number(i);
    text += QStringLiteral("/S");
    for (int i = 0; i < 9; ++i)
        if (grid.m_survive[i])
            text += QString::number(i);
    return text;
}

} // namespace

// QtTest runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name without that ending. The class has no fields, so no test
// depends on another.
class PropertyDlgTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsFromGridAndView();
    void refusesOutOfRangeOrNonInteger_data();
    void refusesOutOfRangeOrNonInteger();
    void defaultThenCancelKeepsRules();
    void defaultThenOkSetsConway();
    void okAppliesEverything();
    void topologyOnlyKeepsCells();
    void cellSizeRoundTrip();
    void unknownSettingsShowNoSelectionAndStay();
    void tabOrderFollowsTemplate();
    void resizeWithoutMemoryAppliesNothing();
    void enterPressesFocusedButtonElseOk_data();
    void enterPressesFocusedButtonElseOk();
    void ruleTextAndBoxesFollowEachOther();
    void unreadableRuleIsRefused_data();
    void unreadableRuleIsRefused();
};

void PropertyDlgTest::startsFromGridAndView()
{
    CCellGrid grid;
    ViewSettings view;
    // The dialog gets pointers, not copies. The grid and the settings are declared before it so
    // that they are destroyed after it.
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tessarel Property"));
    QCOMPARE(Edit(dlg, IDC_X_AXIS)->text(), QStringLiteral("64"));
    QCOMPARE(Edit(dlg, IDC_Y_AXIS)->text(), QStringLiteral("64"));
    QVERIFY(Button(dlg, IDC_TOPOLOGY_PLAIN)->isChecked());
    for (int i = 0; i < 9; ++i) {
        // The button ids run in sequence from IDC_BORN_0 and IDC_SURVIVE_0, so id + i is the box
        // for i neighbours. A new grid holds B3/S23.
        QCOMPARE(Button(dlg, IDC_BORN_0 + i)->isChecked(), i == 3);
        QCOMPARE(Button(dlg, IDC_SURVIVE_0 + i)->isChecked(), i == 2 || i == 3);
    }
    // The entry has a leading space, which the exact comparison needs; the two-digit "32pixel" in
    // cellSizeRoundTrip has none.
    QCOMPARE(Combo(dlg, IDC_PIXEL_SIZE)->currentText(), QStringLiteral(" 8pixel"));
    QCOMPARE(Combo(dlg, IDC_PLAY_SPEED)->currentText(), QStringLiteral("Middle"));
    QCOMPARE(Edit(dlg, IDC_SKIP_N)->text(), QStringLiteral("1"));
    QVERIFY(Button(dlg, IDC_DRAW_LINE)->isChecked());
    QVERIFY(qobject_cast<QPushButton*>(Button(dlg, IDOK))->isDefault());
    QCOMPARE(QApplication::focusWidget(), Edit(dlg, IDC_X_AXIS));
}

void PropertyDlgTest::refusesOutOfRangeOrNonInteger_data()
{
    // The column names and types must match the QFETCH calls in the test, or the fetch fails at
    // run time.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString sizeRange = QStringLiteral("Please enter an integer between 16 and 32000.");
    const QString skipRange = QStringLiteral("Please enter an integer between 1 and 100.");
    // 15 and 32001 are the nearest integers outside the range, so a limit that is off by one shows
    // up here.
    QTest::newRow("X 15") << int(IDC_X_AXIS) << "15" << sizeRange;
    QTest::newRow("X 32001") << int(IDC_X_AXIS) << "32001" << sizeRange;
    QTest::newRow("Y not a number") << int(IDC_Y_AXIS) << "12a" << sizeRange;
    QTest::newRow("Y empty") << int(IDC_Y_AXIS) << "" << sizeRange;
    // 4294967312 is 2^32 + 16. Cut down to 32 bits it would become 16, which is in range, so this
    // row catches a conversion that wraps.
    QTest::newRow("Y beyond 32 bits") << int(IDC_Y_AXIS) << "4294967312" << sizeRange;
    QTest::newRow("N 0") << int(IDC_SKIP_N) << "0" << skipRange;
    QTest::newRow("N 101") << int(IDC_SKIP_N) << "101" << skipRange;
}

void PropertyDlgTest::refusesOutOfRangeOrNonInteger()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    CCellGrid grid;
    grid.SetCell(3, 4, Newborn);
    // Taken after the Newborn cell is set, so the comparison at the end covers a grid that isn't
    // empty.
    const QByteArray before = Cells(grid);
    ViewSettings view;
    MessageCapture boxes;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    // Change everything else too, so that a partial apply would show.
    Button(dlg, IDC_TOPOLOGY_TORUS)->setChecked(true);
    Button(dlg, IDC_BORN_0 + 6)->setChecked(true);
    Combo(dlg, IDC_PIXEL_SIZE)->setCurrentIndex(4);
    Combo(dlg, IDC_PLAY_SPEED)->setCurrentIndex(0);
    Button(dlg, IDC_DRAW_LINE)->setChecked(false);
    // A valid new width goes in unless X Axis is the field under test. Finding the width still 64
    // afterwards shows that a field which passed was not applied on its own.
    if (field != IDC_X_AXIS)
        Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("100"));
    if (field != IDC_SKIP_N)
        Edit(dlg, IDC_SKIP_N)->setText(QStringLiteral("7"));
    // Set last, after the other edits, so that nothing overwrites the text under test.
    Edit(dlg, field)->setText(text);

    Button(dlg, IDOK)->click();
    // Comparing the whole list also proves that there was exactly one message.
    QCOMPARE(boxes.texts, QStringList { message });
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), Edit(dlg, field));
    QCOMPARE(grid.m_width, 64);
    QCOMPARE(grid.m_topology, Plain);
    QCOMPARE(Rule(grid), QStringLiteral("B3/S23"));
    QCOMPARE(view, ViewSettings {});

    // Cancel after a refused OK must not bring back or apply anything from the failed attempt, so
    // the same state is checked again.
    Button(dlg, IDCANCEL)->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(Cells(grid), before);
    QCOMPARE(grid.m_height, 64);
    QCOMPARE(Rule(grid), QStringLiteral("B3/S23"));
    QCOMPARE(view, ViewSettings {});
}

void PropertyDlgTest::defaultThenCancelKeepsRules()
{
    CCellGrid grid;
    // Turns the initial B3/S23 into B6/S238, a rule that differs from the default in both halves.
    grid.m_born[3] = 0;
    grid.m_born[6] = 1;
    grid.m_survive[8] = 1;
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    // Default changes only the boxes and leaves the dialog open; the grid keeps B6/S238 because
    // the dialog is then cancelled.
    Button(dlg, IDC_DEFAULT)->click();
    QVERIFY(Button(dlg, IDC_BORN_0 + 3)->isChecked());
    QVERIFY(!Button(dlg, IDC_BORN_0 + 6)->isChecked());
    QVERIFY(dlg.isVisible());
    Button(dlg, IDCANCEL)->click();
    QCOMPARE(Rule(grid), QStringLiteral("B6/S238"));
}

void PropertyDlgTest::defaultThenOkSetsConway()
{
    CCellGrid grid;
    // With every box ticked, Default has to clear boxes as well as tick them to arrive at B3/S23.
    for (int i = 0; i < 9; ++i)
        grid.m_born[i] = grid.m_survive[i] = 1;
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    Button(dlg, IDC_DEFAULT)->click();
    Button(dlg, IDOK)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(Rule(grid), QStringLiteral("B3/S23"));
}

void PropertyDlgTest::okAppliesEverything()
{
    CCellGrid grid;
    // The new size will be 100 x 32: (10, 20) lies inside it and must survive, while (63, 63) lies
    // below the last row and must be cut off.
    grid.SetCell(10, 20, Survivor);
    grid.SetCell(63, 63, Wall);
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    // Spaces around a number are accepted.
    Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral(" 100 "));
    Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("32"));
    Button(dlg, IDC_TOPOLOGY_KLEIN_UD)->setChecked(true);
    Button(dlg, IDC_BORN_0 + 6)->setChecked(true);
    Button(dlg, IDC_SURVIVE_0 + 2)->setChecked(false);
    Combo(dlg, IDC_PIXEL_SIZE)->setCurrentIndex(0);
    Combo(dlg, IDC_PLAY_SPEED)->setCurrentIndex(4);
    // 100 is the largest N allowed, the counterpart of the refused 101.
    Edit(dlg, IDC_SKIP_N)->setText(QStringLiteral("100"));
    Button(dlg, IDC_DRAW_LINE)->setChecked(false);
    QTest::keyClick(&dlg, Qt::Key_Return); // the default button
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    QCOMPARE(grid.m_width, 100);
    QCOMPARE(grid.m_height, 32);
    QCOMPARE(grid.m_topology, KleinUD);
    // From B3/S23, ticking born 6 gives B36 and clearing survive 2 leaves S3.
    QCOMPARE(Rule(grid), QStringLiteral("B36/S3"));
    QCOMPARE(grid.GetCell(10, 20), Survivor);
    // Row 31 is the new bottom row. Empty here shows that the wall from row 63 was dropped and not
    // moved to the new edge.
    QCOMPARE(grid.GetCell(63, 31), Empty);
    // The first combo entry stands for cell size 2 and the fifth for speed 4. The extra
    // parentheses keep the preprocessor from splitting the macro's arguments at the commas inside
    // the braces.
    QCOMPARE(view, (ViewSettings { 2, 4, 100, false }));
}

void PropertyDlgTest::topologyOnlyKeepsCells()
{
    CCellGrid grid;
    grid.SetCell(0, 0, Newborn);
    grid.SetCell(63, 0, WallLife);
    grid.SetCell(31, 63, Wall);
    // Width and height stay as shown, so OK must change the topology without clearing or moving a
    // cell.
    const QByteArray before = Cells(grid);
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    Button(dlg, IDC_TOPOLOGY_MOBIUS_LR)->setChecked(true);
    // The topology buttons exclude each other, so choosing one releases Plain.
    QVERIFY(!Button(dlg, IDC_TOPOLOGY_PLAIN)->isChecked());
    Button(dlg, IDOK)->click();
    QCOMPARE(grid.m_topology, MobiusLR);
    QCOMPARE(Cells(grid), before);
}

void PropertyDlgTest::cellSizeRoundTrip()
{
    CCellGrid grid;
    ViewSettings view;
    {
        // The first dialog is destroyed before the second is built, so the choice can only travel
        // through view.cellSize.
        CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
        QVERIFY(ShowActive(dlg));
        Combo(dlg, IDC_PIXEL_SIZE)
            ->setCurrentIndex(Combo(dlg, IDC_PIXEL_SIZE)->findText(QStringLiteral("32pixel")));
        Button(dlg, IDOK)->click();
    }
    // The setting holds the size in pixels, not the index of the combo entry.
    QCOMPARE(view.cellSize, 32);
    CPropertyDlg again(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(again));
    QCOMPARE(Combo(again, IDC_PIXEL_SIZE)->currentText(), QStringLiteral("32pixel"));
}

void PropertyDlgTest::unknownSettingsShowNoSelectionAndStay()
{
    CCellGrid grid;
    // 5 and 9 match no combo entry.
    ViewSettings view { 5, 9, 1, true };
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    QCOMPARE(Combo(dlg, IDC_PIXEL_SIZE)->currentIndex(), -1);
    QCOMPARE(Combo(dlg, IDC_PLAY_SPEED)->currentIndex(), -1);
    // With nothing selected, OK must keep the old numbers and not store a value derived from index
    // -1.
    Button(dlg, IDOK)->click();
    QCOMPARE(view, (ViewSettings { 5, 9, 1, true }));
}

void PropertyDlgTest::tabOrderFollowsTemplate()
{
    CCellGrid grid;
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    // The focus starts in X Axis, so the first Tab reaches Y Axis and X Axis closes the cycle as
    // the last entry.
    QList<int> expected { IDC_Y_AXIS };
    for (int i = 0; i < 9; ++i)
        expected << IDC_BORN_0 + i;
    for (int i = 0; i < 9; ++i)
        expected << IDC_SURVIVE_0 + i;
    // Skip N comes after Cancel here, and the topology buttons do not appear in the expected
    // cycle.
    expected << IDC_RULE << IDC_DEFAULT << IDC_PIXEL_SIZE << IDC_PLAY_SPEED << IDC_DRAW_LINE << IDOK
             << IDCANCEL << IDC_SKIP_N << IDC_X_AXIS;
    QCOMPARE(TabCycle(expected.size()), expected);
}

void PropertyDlgTest::resizeWithoutMemoryAppliesNothing()
{
    CCellGrid grid;
    grid.SetCell(5, 5, Newborn);
    ViewSettings view;
    MessageCapture boxes;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    // 32000 is the upper limit and passes the range check, so the refusal has to come from the
    // failed allocation.
    Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("32000"));
    Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("32000"));
    Button(dlg, IDC_TOPOLOGY_TORUS)->setChecked(true);
    Edit(dlg, IDC_SKIP_N)->setText(QStringLiteral("9"));
    {
        // A 32000 x 32000 grid needs 1 GB per buffer.
        AddressSpaceLimit limit(256ll << 20);
        // Without a working limit the allocation could succeed, and the test would prove nothing.
        if (!limit.Active())
            QSKIP("cannot limit the address space here");
        // Only the click runs under the limit; the block ends before the checks, so these can
        // allocate freely.
        Button(dlg, IDOK)->click();
    }
    // The count is checked first because the next check reads boxes.texts[0].
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory for a 32000 x 32000 grid")),
        qPrintable(boxes.texts[0]));
    QVERIFY(dlg.isVisible());
    QCOMPARE(grid.m_width, 64);
    QCOMPARE(grid.m_topology, Plain);
    QCOMPARE(grid.GetCell(5, 5), Newborn);
    QCOMPARE(view, ViewSettings {});
}

// Enter presses the push button that has the focus; anywhere else it presses the default
// button, OK. On a B1/S grid with X Axis 20 typed: Default shows B3/S23 and leaves the dialog
// open, Cancel applies nothing, OK applies the width and the rule still shown.
void PropertyDlgTest::enterPressesFocusedButtonElseOk_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("defaultRan");
    QTest::addColumn<int>("width");
    const int ret = Qt::Key_Return;
    // Default keeps the dialog open, so the typed 20 is not applied yet and the width is still 64.
    QTest::newRow("Return on Default") << int(IDC_DEFAULT) << ret << true << true << 64;
    QTest::newRow("Enter on Default") << int(IDC_DEFAULT) << int(Qt::Key_Enter) << true << true << 64;
    QTest::newRow("Return on Cancel") << int(IDCANCEL) << ret << false << false << 64;
    QTest::newRow("Return on OK") << int(IDOK) << ret << false << false << 20;
    QTest::newRow("Return in X Axis") << int(IDC_X_AXIS) << ret << false << false << 20;
    QTest::newRow("Enter in Skip N") << int(IDC_SKIP_N) << int(Qt::Key_Enter) << false << false << 20;
    QTest::newRow("Return on a check box") << int(IDC_BORN_0 + 5) << ret << false << false << 20;
}

void PropertyDlgTest::enterPressesFocusedButtonElseOk()
{
    QFETCH(int, focus);
    QFETCH(int, key);
    QFETCH(bool, open);
    QFETCH(bool, defaultRan);
    QFETCH(int, width);

    CCellGrid grid;
    // B1/S shares no digit with B3/S23, so the boxes for born 1 and born 3 tell whether Default
    // ran.
    for (int i = 0; i < 9; ++i)
        grid.m_born[i] = grid.m_survive[i] = 0;
    grid.m_born[1] = 1;
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("20"));
    dlg.GetDlgItem(focus)->setFocus(Qt::TabFocusReason);
    // The key goes to whichever widget has the focus, so a focus that did not move would test the
    // wrong case.
    QCOMPARE(QApplication::focusWidget(), dlg.GetDlgItem(focus));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(dlg.isVisible(), open);
    QCOMPARE(Button(dlg, IDC_BORN_0 + 3)->isChecked(), defaultRan);
    QCOMPARE(Button(dlg, IDC_BORN_0 + 1)->isChecked(), !defaultRan);
    QCOMPARE(grid.m_width, width);
    // Holds for every row: Default and Cancel write nothing to the grid, and OK writes back the
    // B1/S still shown.
    QCOMPARE(Rule(grid), QStringLiteral("B1/S"));
    if (open) {
        // Back in an edit field, Enter is OK's again and applies what Default showed.
        Edit(dlg, IDC_X_AXIS)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Rule(grid), QStringLiteral("B3/S23"));
    }
}

namespace {
// The boxes as a rule, whatever the text says.
QString BoxRule(const CDialogBase& dlg)
{
    // A scratch grid that only carries the flags, so that Rule can format them; all 18 are
    // overwritten, so its initial rule doesn't matter.
    CCellGrid boxes;
    for (int i = 0; i < 9; ++i) {
        boxes.m_born[i] = Button(dlg, IDC_BORN_0 + i)->isChecked() ? 1 : 0;
        boxes.m_survive[i] = Button(dlg, IDC_SURVIVE_0 + i)->isChecked() ? 1 : 0;
    }
    return Rule(boxes);
}

// Sends key events instead of calling setText, so the dialog sees the text grow one character at a
// time as from a user. Empty text leaves the field cleared.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
} // namespace

void PropertyDlgTest::ruleTextAndBoxesFollowEachOther()
{
    CCellGrid grid;
    for (int i = 0; i < 9; ++i)
        grid.m_born[i] = grid.m_survive[i] = 0;
    ViewSettings view;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    QLineEdit* rule = Edit(dlg, IDC_RULE);
    QVERIFY(rule);
    QCOMPARE(rule->text(), QStringLiteral("B/S"));

    // Boxes to text: a click, and Default.
    Button(dlg, IDC_BORN_0 + 3)->click();
    Button(dlg, IDC_BORN_0 + 6)->click();
    Button(dlg, IDC_SURVIVE_0 + 8)->click();
    QCOMPARE(rule->text(), QStringLiteral("B36/S8"));
    Button(dlg, IDC_DEFAULT)->click();
    QCOMPARE(rule->text(), QStringLiteral("B3/S23"));

    // Text to boxes, in each notation, as it is typed; text that is no rule (yet) leaves them.
    Type(rule, QStringLiteral("b2/s"));
    QCOMPARE(BoxRule(dlg), QStringLiteral("B2/S"));
    // The boxes follow the typed text, but the text keeps its lower case: the dialog must not
    // rewrite a field while it is being typed in.
    QCOMPARE(rule->text(), QStringLiteral("b2/s"));
    // Without letters the survival digits come first, so 34/12 means S34 and B12.
    Type(rule, QStringLiteral("34/12"));
    QCOMPARE(BoxRule(dlg), QStringLiteral("B12/S34"));
    Type(rule, QStringLiteral("B0178/S012345678"));
    QCOMPARE(BoxRule(dlg), QStringLiteral("B0178/S012345678"));
    Type(rule, QStringLiteral("B36/S23x"));
    // The boxes took B36/S23 just before the x was typed, and the x made the text unreadable, so
    // they stay there.
    QCOMPARE(BoxRule(dlg), QStringLiteral("B36/S23"));
    QCOMPARE(rule->text(), QStringLiteral("B36/S23x"));
    // Removing the x makes the text a rule again; the click on survive 8 then rewrites it from the
    // boxes as B36/S238.
    QTest::keyClick(rule, Qt::Key_Backspace);
    Button(dlg, IDC_SURVIVE_0 + 8)->click();
    QCOMPARE(rule->text(), QStringLiteral("B36/S238"));

    Type(rule, QStringLiteral(" B3678/S34678 "));
    Button(dlg, IDOK)->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(Rule(grid), QStringLiteral("B3678/S34678"));
}

void PropertyDlgTest::unreadableRuleIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("Generations") << "B2/S/C3";
    QTest::newRow("non-totalistic") << "B2a/S12";
    QTest::newRow("Larger than Life") << "R2,C0,M1,S2..3,B3..3,NM";
    QTest::newRow("hexagonal") << "B2/S34H";
    QTest::newRow("a name") << "Life";
    // A cell has eight neighbours, so 9 is not a valid digit.
    QTest::newRow("a nine") << "B9/S23";
    QTest::newRow("empty") << "";
}

// As the number fields: a message naming the value, the focus back on the field, the dialog open
// and nothing applied, not even the fields that passed.
void PropertyDlgTest::unreadableRuleIsRefused()
{
    QFETCH(QString, text);
    CCellGrid grid;
    ViewSettings view;
    MessageCapture boxes;
    CPropertyDlg dlg(&grid, &view.cellSize, &view.speed, &view.skip, &view.drawLine);
    QVERIFY(ShowActive(dlg));
    // A valid width and a new topology, which must both stay unapplied when the rule is refused.
    Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("100"));
    Button(dlg, IDC_TOPOLOGY_TORUS)->setChecked(true);
    Type(Edit(dlg, IDC_RULE), text);
    Button(dlg, IDOK)->click();
    QCOMPARE(boxes.texts.size(), 1);
    // The message quotes the text without outer spaces; for the empty row this looks for two
    // quotation marks side by side.
    QVERIFY2(boxes.texts.at(0).contains(QLatin1Char('"') + text.trimmed() + QLatin1Char('"')),
        qPrintable(boxes.texts.at(0)));
    QVERIFY2(boxes.texts.at(0).contains(QStringLiteral("B3/S23")), qPrintable(boxes.texts.at(0)));
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), Edit(dlg, IDC_RULE));
    QCOMPARE(grid.m_width, 64);
    QCOMPARE(grid.m_topology, Plain);
    QCOMPARE(Rule(grid), QStringLiteral("B3/S23"));
    Button(dlg, IDCANCEL)->click();
    QCOMPARE(Rule(grid), QStringLiteral("B3/S23"));
}

// Supplies main with the application object that widgets need. The .moc include has to follow
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(PropertyDlgTest)
#include "PropertyDlgTest.moc"
