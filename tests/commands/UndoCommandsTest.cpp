// Undo and Redo through the real window: each kind of step (a stroke, the turns and mirrors,
// Move, the dialogs, the runs) goes back to the exact grid, generation and settings included,
// and forward again; the menu names the step; the history's limit; the clean state after
// undoing back to a save; and the questions before a modified document is lost.
#include "CCellGrid.h"
#include "CFileDialog.h"
#include "CMainFrame.h"
#include "CTessarel4Doc.h"
#include "CTessarel4View.h"
#include "CUndoStep.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "RandomGrid.h"
#include "WindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>

namespace {

// Runs `drive` on the modal dialog that the next command opens.
void WhenDialogOpens(std::function<void(CDialogBase&)> drive)
{
    QTimer::singleShot(0, [drive] {
        auto* dialog = qobject_cast<CDialogBase*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        drive(*dialog);
    });
}

QString Diff(const CCellGrid& expected, const CCellGrid& actual)
{
    return QString::fromStdString(GridDifference(expected, actual));
}

} // namespace

class UndoCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() { m_window.reset(); }

    // First: memory that the other tests free would serve the copy without new address space.
    void noMemoryForTheCopyAsks();
    void turningAFloatingPasteCopiesNothing();
    void strokesAreStepsFromPressToRelease();
    void commandsUndoAndRedoExactly();
    void cancelledDialogIsNoStep();
    void wholeInfiniteRunIsOneStep();
    void limitDropsOldestStepsWithAMessage();
    void undoBackToTheSaveIsClean();
    void newAsksBeforeAModifiedDocumentIsLost();
    void exitAndCloseAsk();

private:
    CMainFrame* Frame() const { return m_window->Frame(); }
    CTessarel4View* View() const { return m_window->View(); }
    CCellGrid& Grid() const { return *View()->m_pGrid; }
    void Trigger(int id) { Frame()->GetAction(id)->trigger(); }
    QString Text(int id)
    {
        Frame()->UpdateCommandUI();
        return Frame()->GetAction(id)->text();
    }
    // The client-area point of the middle of cell (x, y) at the unscrolled view.
    QPointF CellPoint(int x, int y) const
    {
        const int c = View()->m_nCellSize;
        return QPointF(x * c + c / 2, y * c + c / 2);
    }
    // A grid of random cells and rule at a random generation, `w` x `h` on `topology`.
    void Randomize(int w, int h, int topology)
    {
        std::mt19937 rng(w * 31 + topology);
        auto grid = MakeRandomGrid(rng, ShapeParams(w, h, topology));
        RandomizeCells(*grid, rng, { 20, 10, 3, 2 });
        View()->SetGrid(std::move(grid));
        View()->OnInitialUpdate();
    }

    std::unique_ptr<AppWindow> m_window;
};

void UndoCommandsTest::init()
{
    m_window = std::make_unique<AppWindow>();
    QVERIFY(m_window->started);
    Frame()->resize(640, 480);
    QVERIFY(QTest::qWaitForWindowExposed(Frame()));
}

void UndoCommandsTest::strokesAreStepsFromPressToRelease()
{
    Grid().SetCell(4, 2, Wall);
    View()->GridChanged();
    const auto empty = CopyGrid(Grid());
    QVERIFY(!Frame()->GetAction(ID_EDIT_UNDO)->isEnabled());
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo\tCtrl+Z"));
    // Left drag over (2, 2) .. (5, 2), back to (3, 2): one stroke.
    m_window->Press(Qt::LeftButton, CellPoint(2, 2));
    for (int x : { 3, 4, 5, 4, 3 })
        m_window->Move(CellPoint(x, 2), Qt::LeftButton);
    m_window->Release(Qt::LeftButton, CellPoint(3, 2));
    const auto drawn = CopyGrid(Grid());
    QCOMPARE(Grid().GetCell(4, 2), Newborn);
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo Drawing\tCtrl+Z"));
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled* - Tessarel4"));
    // Right drag erasing two of them: a second stroke.
    m_window->Press(Qt::RightButton, CellPoint(2, 2));
    m_window->Move(CellPoint(3, 2), Qt::RightButton);
    m_window->Release(Qt::RightButton, CellPoint(3, 2));
    const auto erased = CopyGrid(Grid());
    QCOMPARE(Grid().GetCell(2, 2), Empty);

    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Diff(*drawn, Grid()), QString());
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Diff(*empty, Grid()), QString());
    QCOMPARE(Grid().GetCell(4, 2), Wall);
    QVERIFY(!Frame()->GetAction(ID_EDIT_UNDO)->isEnabled());
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
    QCOMPARE(Text(ID_EDIT_REDO), QStringLiteral("&Redo Drawing\tCtrl+Shift+Z"));
    Trigger(ID_EDIT_REDO);
    Trigger(ID_EDIT_REDO);
    QCOMPARE(Diff(*erased, Grid()), QString());
    QVERIFY(!Frame()->GetAction(ID_EDIT_REDO)->isEnabled());
    // The shortcuts, both of each.
    QCOMPARE(Frame()->GetAction(ID_EDIT_UNDO)->shortcuts(),
        QKeySequence::listFromString(QStringLiteral("Ctrl+Z; Alt+Backspace")));
    QCOMPARE(Frame()->GetAction(ID_EDIT_REDO)->shortcuts(),
        QKeySequence::listFromString(QStringLiteral("Ctrl+Shift+Z; Ctrl+Y")));
}

void UndoCommandsTest::commandsUndoAndRedoExactly()
{
    struct Case {
        const char* label;
        int width, height, topology;
        int id;
        std::function<void(CDialogBase&)> dialog; // or none
        std::function<void(CTessarel4View&)> prepare = {};
    };
    const Case cases[] = {
        { "Turn Right", 40, 23, MobiusLR, ID_OP_TURNRIGHT, {} },
        { "Turn Left", 40, 23, KleinUD, ID_OP_TURNLEFT, {} },
        { "Reverse LR", 33, 20, Plain, ID_OP_REVERSELR, {} },
        { "Reverse UD", 33, 20, PillerUD, ID_OP_REVERSEUD, {} },
        { "Move", 30, 30, Torus, ID_OP_MOVE,
            [](CDialogBase& dlg) {
                Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("-7"));
                Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("40"));
                Button(dlg, IDOK)->click();
            } },
        // On Plain the cells moved out are lost: the step keeps a copy.
        { "Move", 30, 30, Plain, ID_OP_MOVE,
            [](CDialogBase& dlg) {
                Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("12"));
                Button(dlg, IDOK)->click();
            } },
        { "Input Random", 50, 50, Torus, ID_INPUT_RANDOM,
            [](CDialogBase& dlg) {
                Edit(dlg, IDC_RANDOM_PERCENT)->setText(QStringLiteral("40"));
                Button(dlg, IDOK)->click();
            } },
        // Size, topology and rule at once; the cells cut off come back.
        { "Property", 60, 50, KleinLR, ID_PROPERTY,
            [](CDialogBase& dlg) {
                Edit(dlg, IDC_X_AXIS)->setText(QStringLiteral("20"));
                Edit(dlg, IDC_Y_AXIS)->setText(QStringLiteral("90"));
                Button(dlg, IDC_TOPOLOGY_TORUS)->setChecked(true);
                Button(dlg, IDC_BORN_0 + 6)->click();
                Button(dlg, IDOK)->click();
            } },
        { "Temporary Load", 64, 64, Torus, ID_TEMP_LOAD, {},
            [](CTessarel4View& view) {
                view.m_pSavedGrid = std::make_unique<CCellGrid>();
                view.m_pSavedGrid->Resize(20, 30);
                view.m_pSavedGrid->SetCell(5, 5, Wall);
                view.m_pSavedGrid->SetGeneration(77);
            } },
        { "Resize Fit", 300, 20, PillerLR, ID_VIEW_RESIZEFIT, {} },
        { "Evolution", 64, 64, Torus, ID_EVOLUTION_1, {} },
        { "Evolution", 64, 64, MobiusUD, ID_EVOLUTION_N, {} },
    };
    View()->m_nSkip = 9;
    for (const Case& c : cases) {
        const QString label = QString::fromLatin1(c.label);
        Randomize(c.width, c.height, c.topology);
        if (c.prepare)
            c.prepare(*View());
        Frame()->UpdateCommandUI();
        const auto before = CopyGrid(Grid());
        if (c.dialog)
            WhenDialogOpens(c.dialog);
        Trigger(c.id);
        const auto after = CopyGrid(Grid());
        QVERIFY2(!Diff(*before, *after).isEmpty(), c.label);
        QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo %1\tCtrl+Z").arg(label));
        Trigger(ID_EDIT_UNDO);
        QVERIFY2(Diff(*before, Grid()).isEmpty(),
            qPrintable(label + QStringLiteral(": ") + Diff(*before, Grid())));
        QCOMPARE(View()->GetTotalSize(), QSize(c.width, c.height) * View()->m_nCellSize);
        QCOMPARE(Text(ID_EDIT_REDO), QStringLiteral("&Redo %1\tCtrl+Shift+Z").arg(label));
        Trigger(ID_EDIT_REDO);
        QVERIFY2(
            Diff(*after, Grid()).isEmpty(), qPrintable(label + QStringLiteral(": ") + Diff(*after, Grid())));
        Trigger(ID_EDIT_UNDO);
        QVERIFY2(Diff(*before, Grid()).isEmpty(), c.label);
    }
    QVERIFY(m_window->messages.isEmpty());
}

void UndoCommandsTest::cancelledDialogIsNoStep()
{
    Trigger(ID_EVOLUTION_1);
    QCOMPARE(View()->History().UndoCount(), std::size_t(1));
    for (int id : { ID_PROPERTY, ID_OP_MOVE, ID_INPUT_RANDOM }) {
        WhenDialogOpens([](CDialogBase& dlg) { dlg.reject(); });
        Trigger(id);
    }
    // Only a display setting changed: no step either.
    WhenDialogOpens([](CDialogBase& dlg) {
        Button(dlg, IDC_DRAW_LINE)->click();
        Button(dlg, IDOK)->click();
    });
    Trigger(ID_PROPERTY);
    QVERIFY(!View()->m_bDrawLine);
    QCOMPARE(View()->History().UndoCount(), std::size_t(1));
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo Evolution\tCtrl+Z"));
}

void UndoCommandsTest::wholeInfiniteRunIsOneStep()
{
    Randomize(64, 64, Torus);
    const auto before = CopyGrid(Grid());
    View()->m_nSpeed = 0;
    View()->m_nSkip = 2;
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(Grid().m_generation >= before->m_generation + 6, 5000);
    QVERIFY(!Frame()->GetAction(ID_EDIT_UNDO)->isEnabled());
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled* - Tessarel4"));
    // Undo while running is refused, however it arrives.
    Frame()->GetAction(ID_EDIT_UNDO)->setEnabled(true);
    const int generation = Grid().m_generation;
    Trigger(ID_EDIT_UNDO);
    QVERIFY(Grid().m_generation >= generation);
    Trigger(ID_EVOLUTION_INFINITY);
    const auto after = CopyGrid(Grid());
    QCOMPARE(View()->History().UndoCount(), std::size_t(1));
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo Evolution\tCtrl+Z"));
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Diff(*before, Grid()), QString());
    QCOMPARE(
        Frame()->GetPaneText(2), QString::asprintf("%9lld", static_cast<long long>(before->m_generation)));
    Trigger(ID_EDIT_REDO);
    QCOMPARE(Diff(*after, Grid()), QString());
    // A run stopped before its first tick changed nothing: no step.
    View()->m_nSpeed = 4;
    Trigger(ID_EVOLUTION_INFINITY);
    Trigger(ID_EVOLUTION_INFINITY);
    QCOMPARE(View()->History().UndoCount(), std::size_t(1));
}

void UndoCommandsTest::limitDropsOldestStepsWithAMessage()
{
    Randomize(200, 200, Torus);
    const int start = Grid().m_generation;
    // Room for about three copies of this soup.
    View()->SetUndoLimit(CUndoStep::Grid("x", Grid())->Bytes() * 3);
    for (int i = 0; i < 8; ++i)
        Trigger(ID_EVOLUTION_1);
    QVERIFY(View()->History().UndoCount() < 8);
    QVERIFY(View()->History().Bytes() <= View()->History().Limit());
    QVERIFY2(Frame()->GetStatusBar()->currentMessage().contains(QStringLiteral("oldest step")),
        qPrintable(Frame()->GetStatusBar()->currentMessage()));
    while (Frame()->GetAction(ID_EDIT_UNDO)->isEnabled())
        Trigger(ID_EDIT_UNDO);
    // Back as far as the kept steps go, not to the start.
    QCOMPARE(Grid().m_generation, start + 8 - int(View()->History().RedoCount()));
    QVERIFY(Grid().m_generation > start);
}

// Without memory for its copy a step asks: No leaves the grid alone, Yes does it without undo
// and forgets the steps before it.
void UndoCommandsTest::noMemoryForTheCopyAsks()
{
    Trigger(ID_OP_REVERSELR);
    Grid().Resize(4096, 4096);
    std::srand(8);
    Grid().FillRandom(50);
    Grid().Evolve(1); // the step's threads are up before the limit
    const int generation = Grid().m_generation;
    for (int answer : { IDNO_RESULT, IDYES_RESULT }) {
        m_window->answer = answer;
        AddressSpaceLimit limit(256 << 10);
        if (!limit.Active())
            QSKIP("cannot limit the address space here");
        Trigger(ID_EVOLUTION_1);
    }
    QCOMPARE(m_window->questions.size(), 2);
    QVERIFY2(
        m_window->questions[0].startsWith(QStringLiteral("Not enough memory to keep the 4096 x 4096 grid")),
        qPrintable(m_window->questions[0]));
    QCOMPARE(Grid().m_generation, generation + 1);
    QVERIFY(!View()->History().CanUndo());
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled* - Tessarel4"));
}

void UndoCommandsTest::undoBackToTheSaveIsClean()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.tsl"));
    CFileDialog::SetHandler([path](bool, const QString&) { return path; });
    m_window->Press(Qt::LeftButton, CellPoint(1, 1));
    m_window->Release(Qt::LeftButton, CellPoint(1, 1));
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled* - Tessarel4"));
    Trigger(ID_FILE_SAVE);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl - Tessarel4"));
    Trigger(ID_OP_REVERSELR);
    Trigger(ID_EVOLUTION_1);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl* - Tessarel4"));
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl* - Tessarel4"));
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl - Tessarel4"));
    QVERIFY(!View()->GetDocument()->IsModified());
    Trigger(ID_EDIT_UNDO); // before the drawing: modified again
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl* - Tessarel4"));
    Trigger(ID_EDIT_REDO);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl - Tessarel4"));
    // Open is a step too, clean after it; undoing it gives back the grid it replaced.
    Trigger(ID_EVOLUTION_1);
    const auto replaced = CopyGrid(Grid());
    m_window->answer = IDNO_RESULT;
    Trigger(ID_FILE_OPEN);
    QCOMPARE(m_window->questions.size(), 1);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("saved.tsl - Tessarel4"));
    QCOMPARE(Grid().m_generation, 0);
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo Open\tCtrl+Z"));
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Diff(*replaced, Grid()), QString());
    CFileDialog::SetHandler({});
}

void UndoCommandsTest::newAsksBeforeAModifiedDocumentIsLost()
{
    // A clean document is replaced without a question.
    Trigger(ID_FILE_NEW);
    QVERIFY(m_window->questions.isEmpty());
    Grid().Resize(40, 40);
    Trigger(ID_EVOLUTION_1);
    Trigger(ID_OP_REVERSEUD);
    m_window->Press(Qt::LeftButton, CellPoint(3, 3));
    m_window->Release(Qt::LeftButton, CellPoint(3, 3));
    const auto drawn = CopyGrid(Grid());

    m_window->answer = IDCANCEL_RESULT;
    Trigger(ID_FILE_NEW);
    QCOMPARE(m_window->questions, QStringList { QStringLiteral("Save changes to Untitled?") });
    QCOMPARE(Diff(*drawn, Grid()), QString());
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled* - Tessarel4"));
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo Drawing\tCtrl+Z"));

    m_window->answer = IDNO_RESULT;
    Trigger(ID_FILE_NEW);
    QCOMPARE(m_window->questions.size(), 2);
    QCOMPARE(Grid().m_width, 64);
    QCOMPARE(Grid().GetCell(3, 3), Empty);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
    // New is a step: the drawing comes back, and the document is modified again.
    QCOMPARE(Text(ID_EDIT_UNDO), QStringLiteral("&Undo New\tCtrl+Z"));
    Trigger(ID_EDIT_UNDO);
    QCOMPARE(Diff(*drawn, Grid()), QString());
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled* - Tessarel4"));

    // Save: the file dialog's name, then the new document.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.tsl"));
    CFileDialog::SetHandler([path](bool, const QString&) { return path; });
    m_window->answer = IDYES_RESULT;
    Trigger(ID_FILE_NEW);
    CFileDialog::SetHandler({});
    QVERIFY(QFile::exists(path));
    QCOMPARE(Grid().GetCell(3, 3), Empty);
    QCOMPARE(Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
}

void UndoCommandsTest::exitAndCloseAsk()
{
    Trigger(ID_EVOLUTION_1);
    m_window->answer = IDCANCEL_RESULT;
    QVERIFY(!Frame()->close());
    QVERIFY(Frame()->isVisible());
    Trigger(ID_APP_EXIT);
    QVERIFY(Frame()->isVisible());
    QCOMPARE(m_window->questions.size(), 2);
    m_window->answer = IDNO_RESULT;
    Trigger(ID_APP_EXIT);
    QVERIFY(!Frame()->isVisible());
    QCOMPARE(m_window->questions.size(), 3);
}

QTEST_MAIN(UndoCommandsTest)
// Flips and rotations of a floating paste turn the paste alone: the grid is not copied for Undo,
// so no question comes up when there would be no memory for a copy, and there is no step.
void UndoCommandsTest::turningAFloatingPasteCopiesNothing()
{
    Grid().Resize(4096, 4096);
    std::srand(8);
    Grid().FillRandom(50);
    Grid().Evolve(1); // the step's threads are up before the limit
    View()->GridChanged();
    QGuiApplication::clipboard()->setText(QStringLiteral("OO.\n.OO\n"));
    Trigger(ID_EDIT_PASTE);
    QVERIFY(View()->m_paste);
    const std::size_t steps = View()->History().UndoCount();
    {
        AddressSpaceLimit limit(4 << 20);
        if (!limit.Active())
            QSKIP("cannot limit the address space here");
        for (const int id : { ID_EDIT_FLIPLR, ID_EDIT_FLIPUD, ID_EDIT_ROTATELEFT, ID_EDIT_ROTATERIGHT })
            Trigger(id);
    }
    QCOMPARE(m_window->questions.size(), 0);
    QCOMPARE(View()->History().UndoCount(), steps);
    QVERIFY(View()->m_paste);
}

#include "UndoCommandsTest.moc"
