// Selections, the Edit menu and the clipboard through the real window: selecting by drag (in the
// Select input state and with Shift), Select All and Esc, each Edit command on a small drawing,
// Copy and Paste through the platform's clipboard, the floating paste (placed, cancelled,
// turned, its modes) and the refusals.
#include "CCellGrid.h"
#include "CMainFrame.h"
#include "CRandomInputDlg.h"
#include "CTessarel4View.h"
#include "ClipboardText.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "RandomGrid.h"
#include "WindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Drives the application window with made-up mouse events, key clicks and triggered actions, then
// checks the grid, the view's selection and floating paste, the message pane, the clipboard and
// screen grabs. Grids are written as letter pictures: Draw puts one into the live grid, Read turns
// a part of the grid back into letters, and Occupied counts the whole grid so that a change
// elsewhere shows too. Select, Drag and Click all go through Mouse, and cell positions come from
// At, which holds for 8 pixel cells in an unscrolled view. Each test gets its own window and an
// empty clipboard from init. The metatype lets a CellRect be a column of a test table.
Q_DECLARE_METATYPE(CellRect)

namespace {

using Picture = std::vector<std::string>;

// '.' Empty, 'o' Newborn, 's' Survivor, 'W' Wall, 'L' WallLife.
constexpr char kLetters[] = ".osWL";

// The position of a letter in kLetters is the numeric cell state, so the string has to keep the
// order of CellState. For example 'W' is found at 3 and stored as state 3. A '.' is written as
// Empty, so a picture also clears what lay under it. Letters outside kLetters and places outside
// the grid are not checked for.
void Draw(CCellGrid& grid, int x0, int y0, const Picture& rows)
{
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            grid.SetCell(x0 + x, y0 + y, static_cast<CellState>(std::string(kLetters).find(rows[y][x])));
}

// The inverse of Draw: the state indexes kLetters. Right and bottom belong to the rectangle, so {
// 10, 10, 14, 10 } gives one row of five letters.
QStringList Read(const CCellGrid& grid, const CellRect& rect)
{
    QStringList rows;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        QString row;
        for (int x = rect.left; x <= rect.right; ++x)
            row += QLatin1Char(kLetters[grid.GetCell(x, y)]);
        rows << row;
    }
    return rows;
}

// Gives an expected picture the type that Read returns, so that QCOMPARE can compare the two and a
// test table can hold it in a QStringList column.
QStringList Rows(const Picture& picture)
{
    QStringList rows;
    for (const std::string& row : picture)
        rows << QString::fromStdString(row);
    return rows;
}

// Counts walls as well as live cells, since whatever is not Empty adds one. Used beside Read, it
// catches cells changed outside the rectangle that was read.
int Occupied(const CCellGrid& grid)
{
    int n = 0;
    for (int x = 0; x < grid.m_width; ++x)
        for (int y = 0; y < grid.m_height; ++y)
            n += grid.GetCell(x, y) != Empty;
    return n;
}

// The centre of a cell on the screen at the view's 8 pixels a cell, unscrolled.
QPoint At(int x, int y) { return QPoint(x * 8 + 4, y * 8 + 4); }

QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

// The drawing of the Edit command table, at (2, 2): the selection (3, 3)-(5, 4) covers its
// middle, three columns by two rows.
const Picture kDrawing = {
    "o.....",
    ".oW...",
    ".L.s..",
    "....o.",
};
// Corners are left, top, right, bottom and all inclusive: columns 2 to 7 and rows 2 to 5 are the
// six by four letters of kDrawing. The selection inside it holds "oW." over "L.s", which has no
// symmetry, so each flip and turn gives a different picture.
const CellRect kDrawn { 2, 2, 7, 5 };
const CellRect kSel { 3, 3, 5, 4 };

} // namespace

// QtTest calls the private slots by name, and the members below are set anew for each of those
// calls. The helpers assume that init has succeeded, as they use m_frame and m_view without a
// check.
class SelectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this pair around each test function, and around each row of a function that has
    // a table.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending;
    // renaming one without the other would break the pair.
    void selectByDrag_data();
    void selectByDrag();
    void selectionOutlineAndClipping();
    void scrolledViewSelectsAndPastesTheCellsShown();
    void selectAllAndEscape();
    void editCommands_data();
    void editCommands();
    void fillRandomInsideOnly();
    void rotateAtTheEdgeSaysWhatWasCut();
    void shrinkWithoutLiveCellsKeepsTheSelection();
    void copyThenPastePlacesWhereClicked();
    void copyWithoutSelectionTakesTheGrid();
    void pasteModes_data();
    void pasteModes();
    void escapeCancelsFloatingPaste();
    void floatingPasteTurns();
    void pasteRefused_data();
    void pasteRefused();
    void shortcutsAndTheirAlternatives();
    void editStepsUndoAndRedoExactly();
    void whileRunning();

private:
    void Trigger(int id) { m_frame->GetAction(id)->trigger(); }
    bool Enabled(int id) const { return m_frame->GetAction(id)->isEnabled(); }
    // The view's own grid, not a copy, so what a test draws through it is what the commands work
    // on.
    CCellGrid& Grid() const { return *m_view->m_pGrid; }
    QString Message() const { return m_frame->GetPaneText(0); }
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held,
        Qt::KeyboardModifiers keys = Qt::NoModifier);
    // A left drag from one cell to another, pressed and released, with the keys held throughout.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier);
    void Click(QPoint cell);
    // Uses Shift so that it selects even while the input state is Life, where a plain drag would
    // paint. The rectangle { 3, 3, 5, 4 } becomes a drag from pixel (28, 28) to (44, 36). The view
    // must be unscrolled and both corners inside the grid for the selection to equal the
    // rectangle.
    void Select(const CellRect& rect)
    {
        Drag(At(rect.left, rect.top), At(rect.right, rect.bottom), Qt::ShiftModifier);
    }
    // Sent to the frame, so that the key is matched against the window's shortcuts as a typed one
    // would be. Such shortcuts need an active window, which is why init waits for activation.
    void Key(Qt::Key key, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::keyClick(m_frame, key, keys);
    }

    // Owns the window; the two pointers below only borrow its frame and view and are valid no
    // longer than it lives.
    std::unique_ptr<AppWindow> m_window;
    CMainFrame* m_frame = nullptr;
    CTessarel4View* m_view = nullptr;
};

// The clipboard belongs to the platform and outlives the window, so it is emptied here; otherwise
// text copied by one test would reach the next, and editCommands could not tell that a command
// left it alone. The cell size is checked because At and the pixel numbers in the tests are worked
// out for 8.
void SelectionTest::init()
{
    m_window = std::make_unique<AppWindow>();
    QVERIFY(m_window->started);
    m_frame = m_window->Frame();
    m_view = m_window->View();
    m_frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
    QCOMPARE(m_view->m_nCellSize, 8);
    Clipboard()->clear();
}

// Drops the borrowed pointers before the window that owns their targets is destroyed. QtTest calls
// this after a failed test too, so a failure does not leave its window to the next test.
void SelectionTest::cleanup()
{
    m_frame = nullptr;
    m_view = nullptr;
    m_window.reset();
}

// The position is in viewport pixels. The event is sent rather than posted, so the view has
// handled it when this returns and the caller can check the result at once. As Qt expects, held is
// the state after the event: a press includes its own button, a release no longer does, and a move
// names no button of its own.
void SelectionTest::Mouse(
    QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys)
{
    QWidget* viewport = m_view->viewport();
    QMouseEvent event(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button, held, keys);
    QCoreApplication::sendEvent(viewport, &event);
}

// Takes pixels, not cells, so that a drag can end beyond the grid. The move through the middle
// gives the view a step on the way, as a real drag would; with both ends in one cell the moves
// stay in that cell.
void SelectionTest::Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys)
{
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, keys);
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, keys);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, keys);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, keys);
}

// Takes a cell, not pixels. The move without a button comes first so that a floating paste is
// brought to the cell before the press places it.
void SelectionTest::Click(QPoint cell)
{
    const QPoint pos = At(cell.x(), cell.y());
    Mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// The modifiers travel as int and are turned back into Qt flags by the test. The rows fix that the
// corners are put in order, as (9, 9) to (1, 2) gives { 1, 2, 9, 9 }, and that the end is clamped
// to the grid: pixel 700 would be column 87 and becomes 63, while pixel 40 is row 5.
void SelectionTest::selectByDrag_data()
{
    QTest::addColumn<bool>("selectInput");
    QTest::addColumn<int>("keys");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<CellRect>("selection");
    QTest::newRow("Select input") << true << int(Qt::NoModifier) << At(2, 3) << At(6, 4)
                                  << CellRect { 2, 3, 6, 4 };
    QTest::newRow("Shift in Life") << false << int(Qt::ShiftModifier) << At(2, 3) << At(6, 4)
                                   << CellRect { 2, 3, 6, 4 };
    QTest::newRow("up and left") << true << int(Qt::NoModifier) << At(9, 9) << At(1, 2)
                                 << CellRect { 1, 2, 9, 9 };
    QTest::newRow("one cell") << false << int(Qt::ShiftModifier) << At(5, 5) << At(5, 5)
                              << CellRect { 5, 5, 5, 5 };
    // The 64 x 64 grid ends at 512 pixels; the window goes on.
    QTest::newRow("past the edge") << true << int(Qt::NoModifier) << At(60, 10) << QPoint(700, 40)
                                   << CellRect { 60, 5, 63, 10 };
}

void SelectionTest::selectByDrag()
{
    QFETCH(bool, selectInput);
    QFETCH(int, keys);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(CellRect, selection);
    if (selectInput) {
        // The input states exclude each other, so choosing Select must also uncheck Life.
        Trigger(ID_INPUT_SELECT);
        QVERIFY(m_frame->GetAction(ID_INPUT_SELECT)->isChecked());
        QVERIFY(!m_frame->GetAction(ID_INPUT_LIFE)->isChecked());
    }
    // Without a selection Clear is disabled; this makes the check after the drag show a real
    // change.
    QVERIFY(!Enabled(ID_EDIT_CLEAR));
    Drag(from, to, Qt::KeyboardModifiers(keys));
    // Tested before the next line dereferences it.
    QVERIFY(m_view->m_selection);
    QCOMPARE(*m_view->m_selection, selection);
    // Nothing painted on the way, and the selection's commands are ready.
    QCOMPARE(Occupied(Grid()), 0);
    QVERIFY(Enabled(ID_EDIT_CLEAR));
    QVERIFY(Enabled(ID_EDIT_REMOVESELECTION));
    // Width and height count both end cells: { 2, 3, 6, 4 } reads as 5 x 2 cells from (2, 3) to
    // (6, 4).
    QCOMPARE(Message(),
        QStringLiteral("Selection %1 x %2 cells from (%3, %4) to (%5, %6)")
            .arg(selection.Width())
            .arg(selection.Height())
            .arg(selection.left)
            .arg(selection.top)
            .arg(selection.right)
            .arg(selection.bottom));

    // Afterwards a plain drag paints in Life and selects again in Select.
    Drag(At(20, 20), At(22, 20));
    // In Select the new drag replaces the old selection and paints nothing. In Life it paints the
    // three cells from 20 to 22 and the old selection stays where it was.
    if (selectInput) {
        QCOMPARE(*m_view->m_selection, (CellRect { 20, 20, 22, 20 }));
        QCOMPARE(Occupied(Grid()), 0);
    } else {
        QCOMPARE(*m_view->m_selection, selection);
        QCOMPARE(Read(Grid(), { 20, 20, 22, 20 }), QStringList { "ooo" });
    }
}

// Compares single pixels with a grab taken before the selection. Column 4 begins at pixel 32 and
// column 9 ends at 79, so the outline is looked for at those two and at 32, the top of row 4; the
// other probes are cell centres, which the outline must not touch.
void SelectionTest::selectionOutlineAndClipping()
{
    const QImage before = m_window->Grab();
    Select({ 4, 4, 9, 6 });
    const QImage shown = m_window->Grab();
    // The outline runs along the selection's edge cells; the cells inside and outside keep their tiles.
    QCOMPARE(shown.pixelColor(4 * 8, 5 * 8 + 4), QColor(0, 170, 255));
    QCOMPARE(shown.pixelColor(10 * 8 - 1, 5 * 8 + 4), QColor(0, 170, 255));
    QCOMPARE(shown.pixelColor(6 * 8 + 4, 4 * 8), QColor(0, 170, 255));
    QCOMPARE(shown.pixel(6 * 8 + 4, 5 * 8 + 4), before.pixel(6 * 8 + 4, 5 * 8 + 4));
    QCOMPARE(shown.pixel(12 * 8 + 4, 5 * 8 + 4), before.pixel(12 * 8 + 4, 5 * 8 + 4));
    Key(Qt::Key_Escape);
    QVERIFY(!m_view->m_selection);
    // The whole image is compared, so any rest of the outline left after Esc would fail here.
    QCOMPARE(m_window->Grab(), before);

    // A smaller grid keeps the part of the selection inside it.
    Select({ 10, 10, 40, 40 });
    // Resize acts on the grid alone; the selection is checked after OnInitialUpdate has let the
    // view take up the new size. With 20 columns and 30 rows the last cell is (19, 29), so the
    // corner (40, 40) moves there.
    Grid().Resize(20, 30);
    m_view->OnInitialUpdate();
    QCOMPARE(*m_view->m_selection, (CellRect { 10, 10, 19, 29 }));
    Grid().Resize(16, 16);
    Select({ 2, 2, 3, 3 });
    Trigger(ID_FILE_NEW);
    QVERIFY(!m_view->m_selection);
}

// Both a drag and a paste must add the scroll position to the pointer before dividing by the cell
// size. Pixels are given directly here because At leaves scrolling out.
void SelectionTest::scrolledViewSelectsAndPastesTheCellsShown()
{
    // A small window over the 512 x 512 pixel grid, scrolled by 10 cells and 5 cells.
    m_frame->resize(300, 300);
    // Lets the pending events of the resize be handled before the view is scrolled and its
    // position checked.
    QCoreApplication::processEvents();
    m_view->ScrollToPosition(QPoint(80, 40));
    QCOMPARE(m_view->GetDeviceScrollPosition(), QPoint(80, 40));
    // Pixel (4, 4) plus the scroll (80, 40) is cell (10, 5), and (20, 12) is cell (12, 6). On the
    // screen the outline therefore starts at the viewport's own left and top edges.
    Drag(QPoint(4, 4), QPoint(20, 12), Qt::ShiftModifier);
    QCOMPARE(*m_view->m_selection, (CellRect { 10, 5, 12, 6 }));
    const QImage shown = m_window->Grab();
    QCOMPARE(shown.pixelColor(0, 4), QColor(0, 170, 255));
    QCOMPARE(shown.pixelColor(12, 0), QColor(0, 170, 255));
    QVERIFY(shown.pixelColor(12, 4) != QColor(0, 170, 255));

    Clipboard()->setText(QStringLiteral("OO\n"));
    Trigger(ID_EDIT_PASTE);
    // Pixel 30 is the fourth cell shown in each direction, so the paste floats at (10 + 3, 5 + 3).
    Mouse(QEvent::MouseMove, QPoint(30, 30), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_view->m_ptPaste, QPoint(13, 8));
    // Pressed without a move to that place first: the paste must land at the press, cell (11, 5),
    // and not where it last floated, at (13, 8).
    Mouse(QEvent::MouseButtonPress, QPoint(13, 5), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(Read(Grid(), { 10, 5, 13, 5 }), QStringList { ".oo." });
}

void SelectionTest::selectAllAndEscape()
{
    // The sides differ, so a mix-up of width and height would show in the selection and in the
    // message.
    Grid().Resize(40, 30);
    m_view->OnInitialUpdate();
    Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(*m_view->m_selection, (CellRect { 0, 0, 39, 29 }));
    QCOMPARE(Message(), QStringLiteral("Selection 40 x 30 cells from (0, 0) to (39, 29)"));
    Key(Qt::Key_Escape);
    QVERIFY(!m_view->m_selection);
    QCOMPARE(Message(), QStringLiteral("Ready"));
    QVERIFY(!Enabled(ID_EDIT_REMOVESELECTION));
    QVERIFY(!Enabled(ID_EDIT_ROTATELEFT));
}

// Each row gives the 6 by 4 area after the command and the selection it leaves. In Rotate Left the
// last column of "oW." over "L.s" becomes the first row, giving ".s", "W." and "oL"; in Rotate
// Right the first column read upwards does, giving "Lo", ".W" and "s.". Shrink ends at column 6
// and not 7, because the rightmost live cell is the 'o' at (6, 5).
void SelectionTest::editCommands_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<CellRect>("select");
    QTest::addColumn<QStringList>("drawn"); // kDrawn afterwards
    QTest::addColumn<CellRect>("selection"); // afterwards
    QTest::newRow("Clear") << int(ID_EDIT_CLEAR) << kSel << Rows({ "o.....", "......", "......", "....o." })
                           << kSel;
    QTest::newRow("Clear Outside") << int(ID_EDIT_CLEAROUTSIDE) << kSel
                                   << Rows({ "......", ".oW...", ".L.s..", "......" }) << kSel;
    QTest::newRow("Cut") << int(ID_EDIT_CUT) << kSel << Rows({ "o.....", "......", "......", "....o." })
                         << kSel;
    QTest::newRow("Flip Left-Right") << int(ID_EDIT_FLIPLR) << kSel
                                     << Rows({ "o.....", "..Wo..", ".s.L..", "....o." }) << kSel;
    QTest::newRow("Flip Up-Down") << int(ID_EDIT_FLIPUD) << kSel
                                  << Rows({ "o.....", ".L.s..", ".oW...", "....o." }) << kSel;
    // Three by two turns into two by three about the same centre; the selection follows.
    QTest::newRow("Rotate Left") << int(ID_EDIT_ROTATELEFT) << kSel
                                 << Rows({ "o.....", "..s...", ".W....", ".oL.o." })
                                 << CellRect { 3, 3, 4, 5 };
    QTest::newRow("Rotate Right") << int(ID_EDIT_ROTATERIGHT) << kSel
                                  << Rows({ "o.....", ".Lo...", "..W...", ".s..o." })
                                  << CellRect { 3, 3, 4, 5 };
    QTest::newRow("Shrink Selection") << int(ID_EDIT_SHRINKSELECTION) << CellRect { 2, 2, 20, 20 }
                                      << Rows(kDrawing) << CellRect { 2, 2, 6, 5 };
    QTest::newRow("Copy") << int(ID_EDIT_COPY) << kSel << Rows(kDrawing) << kSel;
}

// The wall at (63, 63) lies far from the selection: Clear Outside must reach it and the other
// commands must not. The generation is set to 12 so that a command resetting or advancing it would
// be noticed. In the copied text A is Newborn, B Survivor, C Wall, D WallLife, '.' Empty and '$'
// the end of a row, and the empty cell ending the first row is left out.
void SelectionTest::editCommands()
{
    QFETCH(int, command);
    QFETCH(CellRect, select);
    QFETCH(QStringList, drawn);
    QFETCH(CellRect, selection);
    Draw(Grid(), kDrawn.left, kDrawn.top, kDrawing);
    Grid().SetCell(63, 63, Wall);
    Grid().m_generation = 12;
    Select(select);
    QVERIFY(Enabled(command));
    Trigger(command);
    QCOMPARE(Read(Grid(), kDrawn), drawn);
    QCOMPARE(Grid().GetCell(63, 63), command == ID_EDIT_CLEAROUTSIDE ? Empty : Wall);
    // Joined to one string, the letters other than '.' are the cells expected in the drawing. A
    // flip keeps six and the far wall makes seven; Clear Outside leaves four and no wall.
    const QString cells = drawn.join(QString());
    QCOMPARE(Occupied(Grid()),
        int(cells.size() - cells.count(QLatin1Char('.'))) + (command == ID_EDIT_CLEAROUTSIDE ? 0 : 1));
    QCOMPARE(*m_view->m_selection, selection);
    QCOMPARE(Grid().m_generation, 12);
    // Cut and Copy leave the cells on the clipboard, the wall and the states too.
    if (command == ID_EDIT_CUT || command == ID_EDIT_COPY)
        QCOMPARE(Clipboard()->text(), QStringLiteral("x = 3, y = 2, rule = B3/S23-tessarel5\nAC$D.B!\n"));
    else
        QCOMPARE(Clipboard()->text(), QString());
}

void SelectionTest::fillRandomInsideOnly()
{
    Draw(Grid(), kDrawn.left, kDrawn.top, kDrawing);
    Select(kSel);
    // Has to be set up before the command, because the dialog is modal and Trigger does not return
    // until it closes. The timer fires inside the dialog's own event loop, sets the slider and
    // presses OK.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CRandomInputDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        qobject_cast<QSlider*>(dialog->GetDlgItem(IDC_RANDOM_SLIDER))->setValue(100);
        Button(*dialog, IDOK)->click();
    });
    Trigger(ID_EDIT_FILLRANDOM);
    QCOMPARE(Read(Grid(), kDrawn), Rows({ "o.....", ".ooo..", ".ooo..", "....o." }));
    // The six selected cells, the wall among them replaced, and the two cells of the drawing
    // outside the selection.
    QCOMPARE(Occupied(Grid()), 8);
}

// Turned about its centre, the bar would stand in column 1 from row -1 to row 2. Row -1 does not
// exist, so three cells remain, and the selection is clipped to them as well.
void SelectionTest::rotateAtTheEdgeSaysWhatWasCut()
{
    // A bar of four along the top edge stands up across it: one cell goes.
    Draw(Grid(), 0, 0, { "oooo" });
    Select({ 0, 0, 3, 0 });
    Trigger(ID_EDIT_ROTATELEFT);
    QCOMPARE(Read(Grid(), { 0, 0, 3, 2 }), Rows({ ".o..", ".o..", ".o.." }));
    QCOMPARE(*m_view->m_selection, (CellRect { 1, 0, 1, 2 }));
    QCOMPARE(Message(), QStringLiteral("Rotated; 1 cell turned out of the grid and was cut"));
}

// Walls do not count as live, so two of them give Shrink nothing to close in on. Once a survivor
// is set at (13, 12) the selection closes on that one cell and leaves the walls out.
void SelectionTest::shrinkWithoutLiveCellsKeepsTheSelection()
{
    Draw(Grid(), 10, 10, { "W.", ".W" });
    Select({ 9, 9, 14, 14 });
    Trigger(ID_EDIT_SHRINKSELECTION);
    QCOMPARE(*m_view->m_selection, (CellRect { 9, 9, 14, 14 }));
    QCOMPARE(Message(), QStringLiteral("No live cell in the selection; it stays as it was"));
    Grid().SetCell(13, 12, Survivor);
    Trigger(ID_EDIT_SHRINKSELECTION);
    QCOMPARE(*m_view->m_selection, (CellRect { 13, 12, 13, 12 }));
}

void SelectionTest::copyThenPastePlacesWhereClicked()
{
    // A glider, copied by its selection.
    Draw(Grid(), 5, 6, { ".o.", "..o", "ooo" });
    // Drawn with newborn cells only, the glider is copied in the plain two-state form with b and
    // o; the letters A to D seen in editCommands are for cells that need their state kept.
    Select({ 5, 6, 7, 8 });
    Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard()->text(), QStringLiteral("x = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n"));
    // and the same cells as a plaintext picture, for programs that paste those.
    QCOMPARE(Clipboard()->mimeData()->data(QString::fromLatin1(kClipboardPictureMime)),
        QByteArray(".O.\n..O\nOOO\n"));
    QCOMPARE(Message(), QStringLiteral("Copied 3 x 3 cells"));
    Key(Qt::Key_Escape);

    Key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(m_view->m_paste);
    QCOMPARE(m_view->m_paste->width, 3);
    QVERIFY(Message().startsWith(QStringLiteral("Paste of 3 x 3 cells")));
    // It follows the pointer; nothing is placed before the click.
    Mouse(QEvent::MouseMove, At(30, 40), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_view->m_ptPaste, QPoint(30, 40));
    // Still the five cells of the original glider: the floating paste is not part of the grid.
    QCOMPARE(Occupied(Grid()), 5);
    // The clicked cell becomes the top left corner of the paste, so the first live cell of the
    // glider, one to the right, lands at (21, 21).
    Click(QPoint(20, 21));
    QVERIFY(!m_view->m_paste);
    QCOMPARE(Read(Grid(), { 19, 20, 23, 24 }), Rows({ ".....", "..o..", "...o.", ".ooo.", "....." }));
    QCOMPARE(Read(Grid(), { 5, 6, 7, 8 }), Rows({ ".o.", "..o", "ooo" }));
    QCOMPARE(Occupied(Grid()), 10);
    QCOMPARE(Message(), QStringLiteral("Pasted 3 x 3 cells at (20, 21)"));
    // The click placed the paste and painted nothing; the next one paints.
    Click(QPoint(40, 40));
    QCOMPARE(Grid().GetCell(40, 40), Newborn);

    // Past the corner the cells outside are cut, and the window says how many.
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    // Only columns and rows 62 and 63 are left for a 3 x 3 pattern. Five of its nine places fall
    // outside, but the message counts the live cells among them, which are four; the fifth live
    // cell lands at (63, 62).
    Click(QPoint(62, 62));
    QCOMPARE(Read(Grid(), { 62, 62, 63, 63 }), Rows({ ".o", ".." }));
    QCOMPARE(Message(),
        QStringLiteral("Pasted 3 x 3 cells at (62, 62); 4 cells fell out of the grid and were cut"));
}

// With nothing selected, Copy and Cut take the whole grid. In the expected text 15$ moves from the
// first row to the last, and 19. skips to the last column, where D is the WallLife cell.
void SelectionTest::copyWithoutSelectionTakesTheGrid()
{
    Grid().Resize(20, 16);
    m_view->OnInitialUpdate();
    Grid().SetCell(0, 0, Newborn);
    Grid().SetCell(19, 15, WallLife);
    Trigger(ID_EDIT_COPY);
    const QString text = Clipboard()->text();
    QCOMPARE(text, QStringLiteral("x = 20, y = 16, rule = B3/S23-tessarel5\nA15$19.D!\n"));
    QCOMPARE(Message(), QStringLiteral("Copied 20 x 16 cells"));
    // Cut without a selection empties the grid.
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(Occupied(Grid()), 0);
    QCOMPARE(Clipboard()->text(), text);
}

void SelectionTest::pasteModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("result");
    // Pattern ".O.O" over ".oo.": Empty on Empty, a cell on a cell, Empty on a cell, a cell on
    // Empty; the wall left of it is not under the paste.
    QTest::newRow("Copy") << int(ID_EDIT_PASTEMODE_COPY) << QStringLiteral("W.o.o");
    QTest::newRow("Or") << int(ID_EDIT_PASTEMODE_OR) << QStringLiteral("W.ooo");
    QTest::newRow("Xor") << int(ID_EDIT_PASTEMODE_XOR) << QStringLiteral("W..oo");
    QTest::newRow("And") << int(ID_EDIT_PASTEMODE_AND) << QStringLiteral("W.o..");
}

// Pasted at (11, 10), the four cells of the pattern lie over ".oo." and the wall at (10, 10) stays
// outside, so it must survive in every mode.
void SelectionTest::pasteModes()
{
    QFETCH(int, mode);
    QFETCH(QString, result);
    QVERIFY(m_frame->GetAction(ID_EDIT_PASTEMODE_COPY)->isChecked());
    Draw(Grid(), 10, 10, { "W.oo." });
    Clipboard()->setText(QStringLiteral(".O.O"));
    Trigger(mode);
    // Walks the command numbers, which relies on the four modes being consecutive with Copy first
    // and And last. Exactly the chosen one may be checked.
    for (int id = ID_EDIT_PASTEMODE_COPY; id <= ID_EDIT_PASTEMODE_AND; ++id)
        QCOMPARE(m_frame->GetAction(id)->isChecked(), id == mode);
    Trigger(ID_EDIT_PASTE);
    Click(QPoint(11, 10));
    QCOMPARE(Read(Grid(), { 10, 10, 14, 10 }), QStringList { result });
    QCOMPARE(Occupied(Grid()), int(result.size() - result.count(QLatin1Char('.'))));
}

void SelectionTest::escapeCancelsFloatingPaste()
{
    Draw(Grid(), 10, 10, { "oW" });
    const QImage before = m_window->Grab();
    Clipboard()->setText(QStringLiteral("OO\nOO\n"));
    Key(Qt::Key_V, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, At(10, 10), Qt::NoButton, Qt::NoButton);
    QCOMPARE(m_view->m_ptPaste, QPoint(10, 10));
    // Drawn over the cells, translucent: neither the tiles nor the paste's own colour alone.
    const QImage floating = m_window->Grab();
    for (const QPoint cell : { QPoint(10, 10), QPoint(11, 10), QPoint(10, 11) }) {
        const QPoint pixel = At(cell.x(), cell.y());
        QVERIFY(floating.pixel(pixel) != before.pixel(pixel));
        QVERIFY(floating.pixelColor(pixel) != QColor(255, 140, 0));
    }
    // Cell (13, 10) lies beyond the two columns of the paste, so its pixels must not change.
    QCOMPARE(floating.pixel(At(13, 10)), before.pixel(At(13, 10)));
    // Nothing is selected here, yet the command is enabled: Esc is its shortcut, and it also has
    // to cancel a floating paste.
    QVERIFY(Enabled(ID_EDIT_REMOVESELECTION));

    Key(Qt::Key_Escape);
    QVERIFY(!m_view->m_paste);
    QCOMPARE(Message(), QStringLiteral("Paste cancelled"));
    QCOMPARE(m_window->Grab(), before);
    QCOMPARE(Read(Grid(), { 10, 10, 11, 11 }), Rows({ "oW", ".." }));
    // The next click paints as before.
    Click(QPoint(11, 11));
    QCOMPARE(Read(Grid(), { 10, 10, 11, 11 }), Rows({ "oW", ".o" }));
}

// "OOO" over "..O" turned right is ".O", ".O", "OO", and mirrored it is "O.", "O.", "OO". Turning
// left and then flipping up-down leads to the same shape, so both halves expect one picture by
// different routes.
void SelectionTest::floatingPasteTurns()
{
    Clipboard()->setText(QStringLiteral("OOO\n..O\n"));
    Trigger(ID_EDIT_PASTE);
    Mouse(QEvent::MouseMove, At(10, 10), Qt::NoButton, Qt::NoButton);
    // The turns work on the paste while it floats, about its centre, and leave the grid alone.
    QVERIFY(Enabled(ID_EDIT_ROTATERIGHT));
    Trigger(ID_EDIT_ROTATERIGHT);
    QCOMPARE(m_view->m_paste->width, 2);
    QCOMPARE(m_view->m_paste->height, 3);
    // Going from 3 x 2 to 2 x 3 about the centre leaves the top left corner in place here, just as
    // the selection in editCommands keeps its corner (3, 3).
    QCOMPARE(m_view->m_ptPaste, QPoint(10, 10));
    Trigger(ID_EDIT_FLIPLR);
    QCOMPARE(Occupied(Grid()), 0);
    Click(QPoint(20, 20));
    QCOMPARE(Read(Grid(), { 19, 19, 22, 23 }), Rows({ "....", ".o..", ".o..", ".oo.", "...." }));

    Trigger(ID_EDIT_PASTE);
    Trigger(ID_EDIT_ROTATELEFT);
    Trigger(ID_EDIT_FLIPUD);
    Click(QPoint(30, 30));
    QCOMPARE(Read(Grid(), { 30, 30, 31, 32 }), Rows({ "o.", "o.", "oo" }));
}

// One cell more than the 64 of the grid is already refused, in either direction. For RLE the size
// in the message is that of the header, so 70 x 3 is reported although the body has a single row.
void SelectionTest::pasteRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("wider than the grid")
        << QString(65, QLatin1Char('O'))
        << QStringLiteral(
               "Cannot paste. clipboard: the pattern is 65 x 1 cells, larger than the 64 x 64 grid.");
    QTest::newRow("higher than the grid")
        << QStringLiteral("O\n").repeated(65)
        << QStringLiteral(
               "Cannot paste. clipboard: the pattern is 1 x 65 cells, larger than the 64 x 64 grid.");
    QTest::newRow("RLE too wide") << QStringLiteral("x = 70, y = 3, rule = B3/S23\n70o!")
                                  << QStringLiteral(
                                         "Cannot paste. clipboard: the pattern is 70 x 3 cells, larger "
                                         "than the 64 x 64 grid.");
    QTest::newRow("bad RLE") << QStringLiteral("O.\nx = 3, y = 1\n3o!")
                             << QStringLiteral(
                                    "Cannot paste. clipboard: line 1: expected the header line \"x = W, "
                                    "y = H, rule = R\", found \"O.\".");
    QTest::newRow("no pattern") << QStringLiteral("hello, world")
                                << QStringLiteral(
                                       "Cannot paste. clipboard: no pattern this program reads (RLE, a "
                                       "text picture of 'O' and '.', plaintext, Life 1.05 or 1.06, "
                                       "Macrocell).");
    QTest::newRow("nothing") << QString()
                             << QStringLiteral("Cannot paste. clipboard: no pattern (no cells).");
}

// Exactly one message must have been shown. The click afterwards proves that no paste was left
// floating: it paints one cell, which with the cell set before makes two.
void SelectionTest::pasteRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    Grid().SetCell(3, 3, Newborn);
    Clipboard()->setText(text);
    Trigger(ID_EDIT_PASTE);
    QCOMPARE(m_window->messages, QStringList { message });
    QVERIFY(!m_view->m_paste);
    Click(QPoint(5, 5));
    QCOMPARE(Occupied(Grid()), 2);
}

void SelectionTest::shortcutsAndTheirAlternatives()
{
    const struct {
        int id;
        const char* keys;
    } expected[] = {
        { ID_EDIT_SELECT_ALL, "Ctrl+A" },
        { ID_EDIT_REMOVESELECTION, "Esc" },
        { ID_EDIT_CUT, "Ctrl+X; Shift+Del" },
        { ID_EDIT_COPY, "Ctrl+C; Ctrl+Ins" },
        { ID_EDIT_PASTE, "Ctrl+V; Shift+Ins" },
        { ID_EDIT_CLEAR, "Del" },
    };
    // Compares the complete list of each action in order, the main shortcut first, so an added or
    // dropped alternative fails as well.
    for (const auto& e : expected)
        QCOMPARE(
            QKeySequence::listToString(m_frame->GetAction(e.id)->shortcuts()), QString::fromLatin1(e.keys));

    // The ones no other test presses.
    Draw(Grid(), 4, 4, { "oo", "oo" });
    // Selects the left column only, so that the right one shows whether Del went beyond the
    // selection.
    Select({ 4, 4, 4, 5 });
    Key(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(Clipboard()->text(), QStringLiteral("x = 1, y = 2, rule = B3/S23\no$o!\n"));
    Key(Qt::Key_Delete);
    QCOMPARE(Read(Grid(), { 4, 4, 5, 5 }), Rows({ ".o", ".o" }));
    Select({ 5, 4, 5, 4 });
    Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Read(Grid(), { 4, 4, 5, 5 }), Rows({ "..", ".o" }));
    QCOMPARE(Clipboard()->text(), QStringLiteral("x = 1, y = 1, rule = B3/S23\no!\n"));
}

// The commands that read or change cells are refused while the evolution runs, by menu and by key,
// whereas selecting, removing the selection and choosing a paste mode go on working. Shrink
// belongs to the refused ones because it has to look at the cells.
void SelectionTest::whileRunning()
{
    Draw(Grid(), 4, 4, { "oo", "oo" });
    Select({ 3, 3, 6, 6 });
    // A pattern that could be pasted, so that the missing paste further down is due to the running
    // evolution and not to an empty clipboard.
    Clipboard()->setText(QStringLiteral("OO\n"));
    Trigger(ID_EVOLUTION_INFINITY);
    QVERIFY(m_view->m_bRunning);
    // Brings the enabled states up to date with the running evolution before they are read.
    m_frame->UpdateCommandUI();
    // The cells wait; the selection itself does not touch them.
    for (int id : { ID_EDIT_SELECT_ALL, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR,
             ID_EDIT_CLEAROUTSIDE, ID_EDIT_FILLRANDOM, ID_EDIT_FLIPLR, ID_EDIT_FLIPUD, ID_EDIT_ROTATELEFT,
             ID_EDIT_ROTATERIGHT, ID_EDIT_SHRINKSELECTION })
        QVERIFY2(!Enabled(id), qPrintable(QString::number(id)));
    QVERIFY(Enabled(ID_EDIT_REMOVESELECTION));
    QVERIFY(Enabled(ID_EDIT_PASTEMODE_XOR));
    Key(Qt::Key_Delete);
    Key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!m_view->m_paste);
    QCOMPARE(Read(Grid(), { 4, 4, 5, 5 }), Rows({ "oo", "oo" }));
    Select({ 8, 8, 9, 9 });
    QCOMPARE(*m_view->m_selection, (CellRect { 8, 8, 9, 9 }));
    Key(Qt::Key_Escape);
    QVERIFY(!m_view->m_selection);
    // The same command that started the evolution stops it.
    Trigger(ID_EVOLUTION_INFINITY);
    QVERIFY(!m_view->m_bRunning);
}

// Each Edit command that changes cells, and a placed paste, is one undo step named after it that
// gives back the exact grid, and Redo the grid after it.
void SelectionTest::editStepsUndoAndRedoExactly()
{
    struct Case {
        int id; // 0: a paste placed by a click
        const char* label;
    };
    const Case cases[] = { { ID_EDIT_CUT, "Cut" }, { ID_EDIT_CLEAR, "Clear" },
        { ID_EDIT_CLEAROUTSIDE, "Clear Outside" }, { ID_EDIT_FLIPLR, "Flip" }, { ID_EDIT_FLIPUD, "Flip" },
        { ID_EDIT_ROTATELEFT, "Rotate" }, { ID_EDIT_ROTATERIGHT, "Rotate" }, { 0, "Paste" } };
    // The fixed seed gives the same cells in each run, so a failure can be repeated. The generator
    // is carried on from case to case, and each case therefore starts from other cells.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        RandomizeCells(Grid(), rng);
        m_view->GridChanged();
        m_view->Invalidate();
        // Nine by five cells: a turn about the centre (8, 7) covers columns 6 to 10 and rows 3 to
        // 11, so it also changes cells above and below the selection, and Undo has to bring those
        // back too.
        Select({ 4, 5, 12, 9 });
        if (c.id == 0) {
            Key(Qt::Key_C, Qt::ControlModifier);
            Key(Qt::Key_Escape);
            Key(Qt::Key_V, Qt::ControlModifier);
        }
        // Taken after the copying and with the paste already floating, so that the edit alone lies
        // between the two snapshots.
        const auto before = CopyGrid(Grid());
        if (c.id == 0)
            Click(QPoint(30, 31));
        else
            Trigger(c.id);
        const auto after = CopyGrid(Grid());
        // Without a difference the checks of Undo and Redo below would pass even if neither did
        // anything.
        QVERIFY2(!GridDifference(*before, *after).empty(), c.label);
        // Refreshes the menu text, which carries the name of the step that would be undone, for
        // example "Undo Rotate" after either turn.
        m_frame->UpdateCommandUI();
        QCOMPARE(m_frame->GetAction(ID_EDIT_UNDO)->text(),
            QStringLiteral("&Undo %1\tCtrl+Z").arg(QString::fromLatin1(c.label)));
        Trigger(ID_EDIT_UNDO);
        QVERIFY2(GridDifference(*before, Grid()).empty(), c.label);
        Trigger(ID_EDIT_REDO);
        QVERIFY2(GridDifference(*after, Grid()).empty(), c.label);
        Key(Qt::Key_Escape);
    }
}

// Supplies main with a QApplication and runs the slots. The generated moc code is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SelectionTest)
#include "SelectionTest.moc"
