// The view's commands driven through the real window: enabling and checks, run control on the
// timer, Temporary Save and Load, turns, mirrors, Resize Fit and the dialog commands.
#include "CCellGrid.h"
#include "CFileDialog.h"
#include "CMainFrame.h"
#include "CMoveDlg.h"
#include "CPropertyDlg.h"
#include "CTessarel4View.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "DialogTestSupport.h"
#include "WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What stays available while the grid runs: the run itself, its speed and settlement stop, the
// input states, the paste modes, Exit, and what changes only the view (the zooms, the list of
// shortcuts, the population graph).
const int kRunCommands[] = { ID_EVOLUTION_INFINITY, ID_INPUT_LIFE, ID_INPUT_WALL, ID_INPUT_WALLLIFE,
    ID_INPUT_SELECT, ID_EDIT_PASTEMODE_COPY, ID_EDIT_PASTEMODE_OR, ID_EDIT_PASTEMODE_XOR,
    ID_EDIT_PASTEMODE_AND, ID_APP_EXIT, ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ZOOMGRID, ID_VIEW_ZOOMPATTERN,
    ID_HELP_SHORTCUTS, ID_RUN_FASTER, ID_RUN_SLOWER, ID_EVOLUTION_STOPSETTLED, ID_VIEW_POPULATION_GRAPH };
// What waits for a selection (or a floating paste); the window starts with neither.
const int kSelectionCommands[]
    = { ID_EDIT_REMOVESELECTION, ID_EDIT_CLEAR, ID_EDIT_CLEAROUTSIDE, ID_EDIT_FILLRANDOM, ID_EDIT_FLIPLR,
          ID_EDIT_FLIPUD, ID_EDIT_ROTATELEFT, ID_EDIT_ROTATERIGHT, ID_EDIT_SHRINKSELECTION };

// The tests expect a command missing from this list to be greyed during a run, so a new command
// that stays usable while the grid runs has to be added to kRunCommands.
bool IsRunCommand(int id)
{
    return std::find(std::begin(kRunCommands), std::end(kRunCommands), id) != std::end(kRunCommands);
}

// Used only for the enabling test, where nothing is selected or pasted, so these commands are
// expected greyed whether the grid runs or not.
bool IsSelectionCommand(int id)
{
    return std::find(std::begin(kSelectionCommands), std::end(kSelectionCommands), id)
        != std::end(kSelectionCommands);
}

// (x, y) is the top left corner of the glider's 3 x 3 box, not a live cell: at (0, 0) the live
// cells are (1, 0), (2, 1), (0, 2), (1, 2) and (2, 2). The other four cells of the box are left as
// they were, and callers keep x + 2 and y + 2 inside the grid.
void PlaceGlider(CCellGrid& grid, int x, int y)
{
    grid.SetCell(x + 1, y, Newborn);
    grid.SetCell(x + 2, y + 1, Newborn);
    grid.SetCell(x, y + 2, Newborn);
    grid.SetCell(x + 1, y + 2, Newborn);
    grid.SetCell(x + 2, y + 2, Newborn);
}

// Runs `drive` on the modal dialog that the next command opens.
void WhenDialogOpens(std::function<void(QDialog&)> drive)
{
    // The command blocks in the dialog's own event loop, so this must be called before the command
    // is triggered: the zero timer waits in the queue and fires inside that loop. `drive` is
    // captured by copy because this function has returned by then.
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda; it is recorded and the test function goes on.
        QVERIFY(dialog);
        drive(*dialog);
    });
}

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one and each
// data row, so every test starts on a fresh window and no test may count on what another left
// behind. Most tests set the grid or view fields directly, trigger an action as a menu would, and
// then read the grid, the panes and the action states.
class ViewCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths to its test locations, so that what the application keeps there does
    // not mix with the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void enablingBeforeDuringAfterRun();
    void disabledCommandDoesNothing();
    void shortcutReachesItsHandlerUnlessRunning();
    void inputStatesCheckOne();
    void speedsGiveIntervals_data();
    void speedsGiveIntervals();
    void runAddsNPerTick();
    void evolutionOneAndN();
    void tempSaveAndLoad();
    void tempLoadGreyedUntilSaved();
    void tempSaveWithoutMemoryKeepsOldCopy();
    void turnLeftRelabelsTopology();
    void turnRightTurnsCells();
    void reverseMirrorsCells();
    void resizeFit_data();
    void resizeFit();
    void propertyCommandLaysOut();
    void moveCommandShiftsOnce();
    void dialogCancelChangesNothing();
    void importReadsAFifoOnce();
    void gliderSession();

private:
    void Trigger(int id) { m_frame->GetAction(id)->trigger(); }
    // Reads the state as last set on the action; after a change made directly on the grid or view,
    // call UpdateCommandUI first or the answer may be stale.
    bool Enabled(int id) const { return m_frame->GetAction(id)->isEnabled(); }
    bool Checked(int id) const { return m_frame->GetAction(id)->isChecked(); }
    // Goes through m_pGrid on each call, so it follows the view when the grid object itself is
    // exchanged; a reference kept across a command may not.
    CCellGrid& Grid() const { return *m_view->m_pGrid; }
    // Gives the view a client area of w x h pixels when it shows no scroll bars.
    void SetClientSize(int w, int h);

    std::unique_ptr<AppWindow> m_window;
    // Borrowed from m_window, like m_view, and valid only between init and cleanup.
    CMainFrame* m_frame = nullptr;
    CTessarel4View* m_view = nullptr;
};

void ViewCommandsTest::init()
{
    m_window = std::make_unique<AppWindow>();
    QVERIFY(m_window->started);
    m_frame = m_window->Frame();
    QVERIFY(m_frame);
    m_view = m_window->View();
    QVERIFY(m_view);
    m_frame->resize(640, 480);
    // Mouse clicks, client sizes and the isVisible checks need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
}

void ViewCommandsTest::cleanup()
{
    // The borrowed pointers are cleared before the window behind them is destroyed.
    m_frame = nullptr;
    m_view = nullptr;
    m_window.reset();
}

// The difference between size and contentsRect is the view's border, which is added to the wanted
// area: a view of 500 x 400 with contents of 498 x 398 gets a fixed size of 402 x 302 for a client
// area of 400 x 300.
void ViewCommandsTest::SetClientSize(int w, int h)
{
    // The frame cannot shrink below its bars' width; the view keeps to its fixed size within it.
    m_view->setFixedSize(QSize(w, h) + m_view->size() - m_view->contentsRect().size());
    // Lets the pending resize and layout events through, so that the next command measures the new
    // area.
    QApplication::processEvents();
}

void ViewCommandsTest::enablingBeforeDuringAfterRun()
{
    QToolBar* toolBar = m_frame->GetToolBar();
    // Compares each command in the table with the state expected of it. The QVERIFY macros return
    // from the lambda alone, so after a failure in one phase the test still goes on to the next.
    auto check = [&](bool running) {
        m_frame->UpdateCommandUI();
        for (const CommandInfo& info : Commands()) {
            // Nothing to load, undo or redo yet, and no selection.
            const bool bNothingYet = info.id == ID_TEMP_LOAD || info.id == ID_EDIT_UNDO || info.id == ID_EDIT_REDO
                || IsSelectionCommand(info.id);
            // Three cases: Undo is false in both states, New is true when idle and false during a
            // run, and Exit is true in both.
            const bool expected = bNothingYet ? false : !running || IsRunCommand(info.id);
            QVERIFY2(Enabled(info.id) == expected, qPrintable(QStringLiteral("command %1").arg(info.id)));
            // widgetForAction gives null for a command without a toolbar button; only the action
            // is checked then.
            if (QWidget* button = toolBar->widgetForAction(m_frame->GetAction(info.id)))
                QVERIFY2(
                    button->isEnabled() == expected, qPrintable(QStringLiteral("button %1").arg(info.id)));
        }
        QCOMPARE(Checked(ID_EVOLUTION_INFINITY), running);
        QVERIFY(Checked(ID_INPUT_LIFE));
        QVERIFY(!Checked(ID_VIEW_TOOLBAR));
        QVERIFY(!Checked(ID_VIEW_STATUS_BAR));
    };

    check(false);
    QVERIFY(!m_view->IsTimerRunning(1));
    Trigger(ID_EVOLUTION_INFINITY);
    QVERIFY(m_view->m_bRunning);
    // 500 ms is the interval that speedsGiveIntervals_data lists for speed 2.
    QCOMPARE(m_view->GetTimerInterval(1), 500);
    check(true);
    // The run is stopped before its first tick, so it leaves no step and Undo must still be greyed
    // in the last check.
    Trigger(ID_EVOLUTION_INFINITY);
    QVERIFY(!m_view->m_bRunning);
    QVERIFY(!m_view->IsTimerRunning(1));
    check(false);
}

void ViewCommandsTest::disabledCommandDoesNothing()
{
    MessageCapture boxes;
    // If a file command did get through, it would receive a path in a missing directory, and its
    // message would show up in boxes.
    CFileDialog::SetHandler([](bool, const QString&) { return QStringLiteral("/nonexistent/x.tsl"); });
    PlaceGlider(Grid(), 5, 5);
    // The loop below has to end before the first 500 ms tick, since a tick would change the
    // generation and the cells that are compared after it.
    Trigger(ID_EVOLUTION_INFINITY);
    const int generation = Grid().m_generation;
    const QByteArray cells = Cells(Grid());
    const QString title = m_frame->windowTitle();
    // Each greyed command with its action enabled on stale state, as a shortcut pressed before the
    // refresh would find it: nothing happens, no dialog opens, and the update greys it again.
    int dialogs = 0;
    for (const CommandInfo& info : Commands()) {
        // These would rightly act: Exit would close the window, and the run command would stop the
        // run that the test needs.
        if (IsRunCommand(info.id))
            continue;
        // Should a dialog open after all, this counts and rejects it; without it the test would
        // hang in the dialog's event loop.
        QTimer::singleShot(0, [&dialogs] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                dialog->reject();
            }
        });
        m_frame->GetAction(info.id)->setEnabled(true);
        Trigger(info.id);
        // Fires the zero timer of this round even when no dialog came up, so that none is left
        // over for the next command.
        QApplication::processEvents();
        QVERIFY2(!Enabled(info.id), qPrintable(QString::number(info.id)));
    }
    QCOMPARE(dialogs, 0);
    QCOMPARE(Grid().m_generation, generation);
    QCOMPARE(Cells(Grid()), cells);
    // From here each line watches for the effect of some command that must not have run, such as
    // New or Resize Fit on the width and Temporary Save on the saved copy.
    QCOMPARE(Grid().m_width, 64);
    QCOMPARE(m_view->m_nCellSize, 8);
    QVERIFY(!m_view->m_pSavedGrid);
    QVERIFY(m_frame->GetToolBar()->isVisible());
    QVERIFY(m_frame->GetStatusBar()->isVisible());
    QCOMPARE(m_frame->windowTitle(), title);
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(m_view->m_bRunning);
    Trigger(ID_EVOLUTION_INFINITY);
    CFileDialog::SetHandler({});
}

void ViewCommandsTest::shortcutReachesItsHandlerUnlessRunning()
{
    m_frame->activateWindow();
    // Qt matches shortcuts only in the active window, so a key sent earlier would be lost.
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
    // A width of 20 tells whether New has run, because New makes the grid 64 wide.
    Grid().Resize(20, 20);
    Trigger(ID_EVOLUTION_INFINITY);
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Grid().m_width, 20); // New waits while the grid runs
    Trigger(ID_EVOLUTION_INFINITY);
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Grid().m_width, 64);
    QCOMPARE(m_view->GetTotalSize(), QSize(64 * 8, 64 * 8));
}

void ViewCommandsTest::inputStatesCheckOne()
{
    const struct {
        int id;
        int state;
    } inputs[] = { { ID_INPUT_WALL, Wall }, { ID_INPUT_WALLLIFE, WallLife }, { ID_INPUT_LIFE, Newborn } };
    for (const auto& input : inputs) {
        Trigger(input.id);
        QCOMPARE(m_view->m_nInputState, input.state);
        for (const auto& other : inputs)
            QCOMPARE(Checked(other.id), other.id == input.id);
    }
    // Still available while running.
    Trigger(ID_EVOLUTION_INFINITY);
    Trigger(ID_INPUT_WALL);
    QCOMPARE(m_view->m_nInputState, int(Wall));
    Trigger(ID_EVOLUTION_INFINITY);
}

void ViewCommandsTest::speedsGiveIntervals_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("interval"); // 0: no timer
    QTest::newRow("Very High") << 0 << 50;
    QTest::newRow("High") << 1 << 100;
    QTest::newRow("Middle") << 2 << 500;
    QTest::newRow("Low") << 3 << 2000;
    QTest::newRow("Very Low") << 4 << 4000;
    // The run still starts and counts as running, but without a timer it has no ticks;
    // GetTimerInterval then gives 0.
    QTest::newRow("out of range") << 5 << 0;
}

void ViewCommandsTest::speedsGiveIntervals()
{
    QFETCH(int, speed);
    QFETCH(int, interval);
    m_view->m_nSpeed = speed;
    Trigger(ID_EVOLUTION_INFINITY);
    QVERIFY(m_view->m_bRunning);
    QCOMPARE(m_view->GetTimerInterval(1), interval);
    QCOMPARE(m_view->IsTimerRunning(1), interval != 0);
    Trigger(ID_EVOLUTION_INFINITY);
    QVERIFY(!m_view->m_bRunning);
    QVERIFY(!m_view->IsTimerRunning(1));
}

void ViewCommandsTest::runAddsNPerTick()
{
    m_view->m_nSkip = 5;
    m_view->m_nSpeed = 0;
    PlaceGlider(Grid(), 10, 10);
    Trigger(ID_EVOLUTION_INFINITY);
    // At least three ticks of 5 generations each; the count may be higher by the time the run is
    // stopped.
    QTRY_VERIFY_WITH_TIMEOUT(Grid().m_generation >= 15, 5000);
    Trigger(ID_EVOLUTION_INFINITY);
    const int generation = Grid().m_generation;
    // A tick adds all its generations or none, so a stopped run stands at a multiple of m_nSkip,
    // such as 15 or 20 but not 17.
    QCOMPARE(generation % 5, 0);
    QCOMPARE(m_frame->GetPaneText(2), QString::asprintf("%9d", generation));
    // Stopped: no more ticks.
    QTest::qWait(150);
    // The wait was three intervals of 50 ms, so a timer still alive would have raised the
    // generation.
    QCOMPARE(Grid().m_generation, generation);
}

void ViewCommandsTest::evolutionOneAndN()
{
    PlaceGlider(Grid(), 0, 0);
    Trigger(ID_EVOLUTION_1);
    QCOMPARE(Grid().m_generation, 1);
    m_view->m_nSkip = 7;
    Trigger(ID_EVOLUTION_N);
    // 1 from the single step and 7 from m_nSkip.
    QCOMPARE(Grid().m_generation, 8);
    QCOMPARE(m_frame->GetPaneText(2), QStringLiteral("        8"));
    // Five live cells out of 4096.
    QCOMPARE(m_frame->GetPaneText(3), QStringLiteral(" 0.122%"));
}

// Size, topology, rule and generation all differ from a new grid, so the load has to bring back
// each of them and not the cells alone. The live share in the pane is cut, not rounded: 5 of 1200
// cells are 0.41666 percent and show as 0.416.
void ViewCommandsTest::tempSaveAndLoad()
{
    CCellGrid& grid = Grid();
    grid.Resize(40, 30);
    grid.m_topology = Torus;
    grid.m_born[6] = 1;
    PlaceGlider(grid, 3, 3);
    // The grid was changed behind the view's back, so the view has to lay itself out again for the
    // new size.
    m_view->OnInitialUpdate();
    m_view->m_nSkip = 12;
    Trigger(ID_EVOLUTION_N);
    QCOMPARE(grid.m_generation, 12);
    const QByteArray saved = Cells(grid);
    Trigger(ID_TEMP_SAVE);
    QVERIFY(Enabled(ID_TEMP_LOAD));

    for (int i = 0; i < 10; ++i)
        Trigger(ID_EVOLUTION_1);
    Trigger(ID_OP_TURNLEFT); // a different shape and topology too
    // The generation is 12 + 10; the turn does not count as one.
    QCOMPARE(Grid().m_generation, 22);

    Trigger(ID_TEMP_LOAD);
    // Fetched again, because the reference taken at the top need not be the view's grid after the
    // load.
    CCellGrid& loaded = Grid();
    QCOMPARE(loaded.m_width, 40);
    QCOMPARE(loaded.m_height, 30);
    QCOMPARE(loaded.m_topology, Torus);
    QCOMPARE(loaded.m_born[6], std::uint8_t(1));
    QCOMPARE(loaded.m_generation, 12);
    QCOMPARE(Cells(loaded), saved);
    QCOMPARE(m_frame->GetPaneText(2), QStringLiteral("       12"));
    // The loaded grid's own share: five live cells of 1200.
    QCOMPARE(m_frame->GetPaneText(3), QStringLiteral(" 0.416%"));
    QCOMPARE(m_view->GetTotalSize(), QSize(40 * 8, 30 * 8));

    // The copy stays for further loads, also after New.
    Trigger(ID_EVOLUTION_1);
    Trigger(ID_FILE_NEW);
    QCOMPARE(Grid().m_width, 64);
    QVERIFY(Enabled(ID_TEMP_LOAD));
    Trigger(ID_TEMP_LOAD);
    QCOMPARE(Grid().m_generation, 12);
    QCOMPARE(Cells(Grid()), saved);
}

void ViewCommandsTest::tempLoadGreyedUntilSaved()
{
    m_frame->UpdateCommandUI();
    QVERIFY(!Enabled(ID_TEMP_LOAD));
    Trigger(ID_FILE_NEW);
    QVERIFY(!Enabled(ID_TEMP_LOAD));
    const int generation = Grid().m_generation;
    m_frame->GetAction(ID_TEMP_LOAD)->setEnabled(true); // stale: refused, not a crash on the missing copy
    Trigger(ID_TEMP_LOAD);
    QVERIFY(!Enabled(ID_TEMP_LOAD));
    QCOMPARE(Grid().m_generation, generation);
}

void ViewCommandsTest::tempSaveWithoutMemoryKeepsOldCopy()
{
    MessageCapture boxes;
    // The wall marks the first copy, so the checks at the end can tell it from one made of the
    // large grid.
    Grid().SetCell(3, 3, Wall);
    Trigger(ID_TEMP_SAVE);
    // Two buffers of 400 MB, touched only where written; a copy needs two more.
    Grid().Resize(20000, 20000);
    {
        // 128 MB is far below the 800 MB that the copy needs, so the second save fails. The limit
        // lasts only for this block; the resize and the message checks after it have normal memory
        // again.
        AddressSpaceLimit limit(128ll << 20);
        if (!limit.Active())
            QSKIP("cannot limit the address space here");
        Trigger(ID_TEMP_SAVE);
    }
    Grid().Resize(64, 64);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Not enough memory")), qPrintable(boxes.texts[0]));
    QVERIFY(m_view->m_pSavedGrid);
    // Still 64 and not 20000: the failed save did not touch the copy made before it.
    QCOMPARE(m_view->m_pSavedGrid->m_width, 64);
    QCOMPARE(m_view->m_pSavedGrid->GetCell(3, 3), Wall);
    QVERIFY(Enabled(ID_TEMP_LOAD));
}

void ViewCommandsTest::turnLeftRelabelsTopology()
{
    Grid().Resize(64, 32);
    Grid().m_topology = PillerLR;
    m_view->OnInitialUpdate();
    QCOMPARE(m_view->GetTotalSize(), QSize(64 * 8, 32 * 8));
    Trigger(ID_OP_TURNLEFT);
    QCOMPARE(Grid().m_width, 32);
    QCOMPARE(Grid().m_height, 64);
    // The turn swaps the sides, so a joined left and right pair becomes a joined top and bottom
    // pair.
    QCOMPARE(Grid().m_topology, PillerUD);
    QCOMPARE(m_view->GetTotalSize(), QSize(32 * 8, 64 * 8));
    QCOMPARE(m_frame->GetPaneText(4), QStringLiteral("Piller(UD)"));
}

void ViewCommandsTest::turnRightTurnsCells()
{
    Grid().Resize(20, 16);
    Grid().SetCell(0, 0, Wall);
    CCellGrid expected;
    expected.Resize(20, 16);
    expected.SetCell(0, 0, Wall);
    // The expected cells come from the grid's own TurnRight, so this checks that the command does
    // that turn exactly once, not which way the turn goes.
    expected.TurnRight();
    m_view->OnInitialUpdate();
    Trigger(ID_OP_TURNRIGHT);
    QCOMPARE(Grid().m_width, 16);
    QCOMPARE(Cells(Grid()), Cells(expected));
    QCOMPARE(m_view->GetTotalSize(), QSize(16 * 8, 20 * 8));
}

void ViewCommandsTest::reverseMirrorsCells()
{
    Grid().SetCell(1, 2, WallLife);
    Trigger(ID_OP_REVERSELR);
    // On 64 cells a mirror takes x to 63 - x, so column 1 goes to 62, and below row 2 goes to 61.
    QCOMPARE(Grid().GetCell(62, 2), WallLife);
    Trigger(ID_OP_REVERSEUD);
    QCOMPARE(Grid().GetCell(62, 61), WallLife);
    QCOMPARE(Grid().GetCell(1, 2), Empty);
}

void ViewCommandsTest::resizeFit_data()
{
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QSize>("grid");
    // 400 / 8 is 50, and 300 / 8 is 37.5, cut to 37 whole cells.
    QTest::newRow("400 x 300 at 8") << 400 << 300 << 8 << QSize(50, 37);
    // Only 9 x 6 cells of 32 pixels fit, and both sides are raised to the minimum of 16.
    QTest::newRow("300 x 200 at 32, clamped up") << 300 << 200 << 32 << QSize(16, 16);
}

void ViewCommandsTest::resizeFit()
{
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    QFETCH(int, cellSize);
    QFETCH(QSize, grid);
    Grid().SetCell(2, 3, Survivor);
    Grid().SetCell(60, 60, Survivor);
    m_view->m_nCellSize = cellSize;
    SetClientSize(clientWidth, clientHeight);
    Trigger(ID_VIEW_RESIZEFIT);
    QCOMPARE(QSize(Grid().m_width, Grid().m_height), grid);
    QCOMPARE(Grid().GetCell(2, 3), Survivor); // the overlap stays
    QCOMPARE(m_view->GetTotalSize(), grid * cellSize);
    // A fitted grid needs no scroll bars; one clamped up to 16 x 16 may.
    QApplication::processEvents();
    // The first row's grid takes 400 x 296 pixels and fits, so the client area must be whole. The
    // second takes 512 x 512 in 300 x 200 and is not checked.
    if (QRect(QPoint(), QSize(clientWidth, clientHeight)).contains(QRect(QPoint(), grid * cellSize)))
        QCOMPARE(m_view->GetClientRect().size(), QSize(clientWidth, clientHeight));
}

void ViewCommandsTest::propertyCommandLaysOut()
{
    WhenDialogOpens([](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        QCOMPARE(dlg.TemplateId(), int(IDD_PROPERTY));
        Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("100"));
        Button(dlg, IDC_TOPOLOGY_TORUS)->setChecked(true);
        // Entry 4 of the list stands for 32 pixels a cell, as the check after the command shows.
        qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_PIXEL_SIZE))->setCurrentIndex(4);
        qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_PLAY_SPEED))->setCurrentIndex(0);
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_PROPERTY);
    QCOMPARE(Grid().m_width, 100);
    QCOMPARE(m_view->m_nCellSize, 32);
    QCOMPARE(m_view->GetTotalSize(), QSize(100 * 32, 64 * 32));
    QCOMPARE(m_frame->GetPaneText(4), QStringLiteral("Torus"));
    // The timer exists only during a run, so the chosen speed can be read only by starting one.
    Trigger(ID_EVOLUTION_INFINITY);
    QCOMPARE(m_view->GetTimerInterval(1), 50);
    Trigger(ID_EVOLUTION_INFINITY);
}

void ViewCommandsTest::moveCommandShiftsOnce()
{
    Grid().m_topology = Torus;
    PlaceGlider(Grid(), 0, 0);
    // Left at its default size, which must match the 64 x 64 grid of a new window for the cells to
    // compare equal.
    CCellGrid expected;
    expected.m_topology = Torus;
    PlaceGlider(expected, 0, 0);
    expected.Move(3, -2);
    WhenDialogOpens([](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        QCOMPARE(dlg.TemplateId(), int(IDD_MOVE));
        Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("3"));
        Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("-2"));
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_OP_MOVE);
    QCOMPARE(Cells(Grid()), Cells(expected));
    // A check that does not lean on CCellGrid::Move: the glider's cell (1, 0) goes to (4, -2),
    // which wraps to row 62. A shift done twice would leave it at (7, 60).
    QCOMPARE(Grid().GetCell(4, 62), Newborn);
}

void ViewCommandsTest::dialogCancelChangesNothing()
{
    PlaceGlider(Grid(), 4, 4);
    // Not 0, so a command that reset the generation in spite of the cancel would be noticed.
    Grid().m_generation = 3;
    const QByteArray cells = Cells(Grid());
    for (int id : { ID_PROPERTY, ID_OP_MOVE, ID_INPUT_RANDOM, ID_FILE_IMPORT, ID_FILE_EXPORT }) {
        WhenDialogOpens([](QDialog& dialog) { dialog.reject(); });
        Trigger(id);
        QCOMPARE(Cells(Grid()), cells);
        QCOMPARE(Grid().m_width, 64);
        QCOMPARE(Grid().m_generation, 3);
    }
    QCOMPARE(m_view->m_nCellSize, 8);
}

void ViewCommandsTest::importReadsAFifoOnce()
{
    // A pipe that can be opened once only: the writer takes its name away as soon as the reader
    // has it open. The import reads it once, into a copy that both passes read.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("once")));
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
    // thread while the import runs on this one.
    std::thread writer([fifo] {
        const int fd = ::open(fifo.constData(), O_WRONLY);
        ::unlink(fifo.constData());
        // The size written leaves out the terminating zero, so the reader gets 12 bytes of text.
        const char glider[] = ".O.\n..O\nOOO\n";
        if (fd >= 0) {
            (void)!::write(fd, glider, sizeof glider - 1);
            ::close(fd);
        }
    });

    MessageCapture boxes;
    // The wall and the generation of 9 must both be gone afterwards, which shows that the import
    // replaces the grid and does not draw into it.
    Grid().SetCell(1, 1, Wall);
    Grid().m_generation = 9;
    WhenDialogOpens([&](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        Edit(dlg, IDC_FILE)->setText(QFile::decodeName(fifo));
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_FILE_IMPORT);
    // Joined before the first check, because a failed QCOMPARE returns at once and destroying a
    // thread that is still joinable ends the program. The join waits for as long as nobody has
    // opened the pipe for reading.
    writer.join();

    QCOMPARE(boxes.texts, QStringList { QStringLiteral("Import Completed.") });
    QCOMPARE(Grid().m_width, 23);
    QCOMPARE(Grid().m_height, 24);
    QCOMPARE(Grid().m_generation, 0);
    QCOMPARE(Cells(Grid()).count(char(Newborn)), 5);
    // The picture's live cell in column 1 of row 0 lands 10 cells further right and down, the
    // margin that the dialog applies when its fields are left alone; 10 + 3 + 10 gives the width
    // of 23.
    QCOMPARE(Grid().GetCell(11, 10), Newborn);
    QCOMPARE(Grid().GetCell(1, 1), Empty);
    QCOMPARE(m_view->GetTotalSize(), QSize(23 * 8, 24 * 8));
    QCOMPARE(m_frame->GetPaneText(2), QStringLiteral("        0"));
}

// A new user's session: draw a glider with the mouse, run it on a torus at Very High, stop,
// turn it, export it cut to its cells, start anew and import it back.
void ViewCommandsTest::gliderSession()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("glider.txt"));
    MessageCapture boxes;
    const auto previous = CFileDialog::SetHandler([&](bool, const QString&) { return path; });

    // Each click hits the middle of an 8 pixel cell in the unscrolled view: cell (11, 10) is
    // clicked at (92, 84).
    for (const QPoint cell :
        { QPoint(11, 10), QPoint(12, 11), QPoint(10, 12), QPoint(11, 12), QPoint(12, 12) })
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, cell * 8 + QPoint(4, 4));
    QCOMPARE(Cells(Grid()).count(char(Newborn)), 5);

    WhenDialogOpens([](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        Button(dlg, IDC_TOPOLOGY_TORUS)->click();
        qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_PLAY_SPEED))->setCurrentIndex(0);
        Edit(dlg, IDC_SKIP_N)->setText(QStringLiteral("10"));
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_PROPERTY);
    QCOMPARE(m_frame->GetPaneText(4), QStringLiteral("Torus"));
    Trigger(ID_EVOLUTION_INFINITY);
    QCOMPARE(m_view->GetTimerInterval(1), 50);
    // Long enough for the glider, a cell down and right every 4 generations, to cross the
    // torus's right and bottom edges.
    QTRY_VERIFY_WITH_TIMEOUT(Grid().m_generation >= 240, 10000);
    Trigger(ID_EVOLUTION_INFINITY);
    // Live cells are either newborn or survivors after a step, so both are counted. In 240
    // generations the glider moves 60 cells, from column 10 past the edge at 64, and must lose
    // none of its five on the way.
    QCOMPARE(Cells(Grid()).count(char(Newborn)) + Cells(Grid()).count(char(Survivor)), 5);
    QCOMPARE(Grid().m_generation % 10, 0);

    Trigger(ID_OP_TURNRIGHT);
    WhenDialogOpens([](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        QCOMPARE(dlg.TemplateId(), int(IDD_EXPORT));
        // The reference button takes its file name from the handler set above, so no real file
        // dialog opens.
        Button(dlg, IDC_REFERENCE)->click();
        Button(dlg, IDC_CUT_MARGIN)->click();
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_FILE_EXPORT);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray picture = file.readAll();
    file.close();
    // Some phase of a glider: three rows of three cells, five of them live.
    QCOMPARE(picture.size(), 12);
    QCOMPARE(picture.count('O'), 5);
    QCOMPARE(picture.count('\n'), 3);

    Trigger(ID_FILE_NEW);
    QCOMPARE(Cells(Grid()).count(char(Empty)), 64 * 64);
    WhenDialogOpens([](QDialog& dialog) {
        auto& dlg = static_cast<CDialogBase&>(dialog);
        QCOMPARE(dlg.TemplateId(), int(IDD_IMPORT));
        Button(dlg, IDC_REFERENCE)->click();
        // Without margins the picture lands at (0, 0), which lets the loop below compare it cell
        // by cell.
        Edit(dlg, IDC_LR_MARGIN)->setText(QStringLiteral("0"));
        Edit(dlg, IDC_TB_MARGIN)->setText(QStringLiteral("0"));
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_FILE_IMPORT);
    // The handler refers to the local `path`, so the previous one is put back while `path` still
    // exists.
    CFileDialog::SetHandler(previous);
    // The picture is only 3 cells wide; the grid is raised to the minimum of 16.
    QCOMPARE(Grid().m_width, 16);
    QCOMPARE(Grid().m_topology, Torus);
    QCOMPARE(m_view->GetTotalSize(), QSize(16 * 8, 16 * 8));
    // A line of the picture is three cells and a line feed, hence the step of 4: row 2, column 1
    // is at index 9.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(Grid().GetCell(x, y) == Newborn, picture.at(y * 4 + x) == 'O');
    QCOMPARE(boxes.texts,
        (QStringList { QStringLiteral("Export Completed."), QStringLiteral("Import Completed.") }));
}

// The class is declared in a .cpp file, so the moc code for its Q_OBJECT has to be included here,
// after the class.
QTEST_MAIN(ViewCommandsTest)
#include "ViewCommandsTest.moc"
