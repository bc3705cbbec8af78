// The main frame as the user meets it: the menu bar, the toolbar, the prompts, the View
// toggles and the title of a new document.
#include "WindowFixture.h"

#include "CShortcutsDlg.h"
#include "CommandIds.h"
#include "CommandTable.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Starts the whole application in an AppWindow and checks the main frame through its actions,
// toolbar, status bar and title. Each test builds its own window and stops at once if started is
// false, so no state passes from one test to the next. Commands are reached by id through
// GetAction(), and most are run with trigger(), which takes the same path as a click on the item.
// MenuText() turns the menu bar into one string for a single comparison, and MenuItemLook exposes
// how a menu item would be drawn.
class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void menuBarIsTheTable();
    void shortcutsOfTheAccelerators();
    void keyboardShortcutsListEveryShortcut();
    void toolbarButtonsAndTips();
    void promptsInTheMessagePane();
    void viewTogglesHideAndShowTheBars();
    void newDocumentTitle();
    void toolbarStateFromTheStart();
    void uncheckedItemsShowNoCheckBox();
};

namespace {
// One line for each menu: its title, ": ", then its items joined by "|", with "-" for a separator.
// Ampersands and the key text after a tab are kept, so a changed mnemonic or accelerator text
// shows up as a difference. Every top-level action must have a menu, because menu() is used
// without a check, and the items of nested menus are not followed.
QString MenuText(QMenuBar* bar)
{
    QStringList menus;
    for (QAction* top : bar->actions()) {
        QStringList items;
        for (QAction* item : top->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        menus << top->text() + QStringLiteral(": ") + items.join(QLatin1Char('|'));
    }
    return menus.join(QLatin1Char('\n'));
}
}

void MainFrameTest::menuBarIsTheTable()
{
    AppWindow w;
    QVERIFY(w.started);
    // The literals join with nothing between them, so a menu ends only at "\n" and an item only at
    // "|". "Zoom to " and "&Grid" on two source lines are one item. A new menu item has to be
    // added here at its exact place.
    const QString expected = QStringLiteral(
        "&File: &New\tCtrl+N|&Open...\tCtrl+O|&Save\tCtrl+S|Save &As...|-|&Export|&Import|-|Pattern In&fo...|-|"
        "E&xit\n"
        "&Edit: &Undo\tCtrl+Z|&Redo\tCtrl+Shift+Z|-|Select &All\tCtrl+A|R&emove Selection\tEsc|-|Cu&t\tCtrl+X|"
        "&Copy\tCtrl+C|&Paste\tCtrl+V|C&lear\tDel|Clear Out&side|Fill Ran&dom...|-|&Flip Left-Right|Flip &Up-Down|"
        "&Rotate Left|Rotate Ri&ght|-|S&hrink Selection|-|Paste Mode Cop&y|Paste Mode &Or|Paste Mode &Xor|"
        "Paste Mode A&nd\n"
        "&Temporary: &Save|&Load\n"
        "&Operation: Turn &Left|Turn &Right|-|Reverse LR|Reverse UD|-|&Move\n"
        "&Input: &Life|&Wall|W&all Life|&Select|-|Input &Random\n"
        "&Evolution: &Evolution 1|Evolution &N|Evolution &Infinity|-|Run &Faster|Run S&lower|Stop When "
        "&Settled|-|&Go To Generation...|I&dentify\n"
        "&Property: &Property\n"
        "&View: &Toolbar|&Status Bar|-|&Resize Fit|-|Zoom &In\tCtrl++|Zoom &Out\tCtrl+-|Zoom to "
        "&Grid\tShift+F|"
        "Zoom to &Pattern\tF|-|&Population Graph\n"
        "&Help: &Keyboard Shortcuts|-|&About Tessarel");
    QCOMPARE(MenuText(w.Frame()->menuBar()), expected);

    // Each item carries its command, and none starts checked or greyed.
    const int ids[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_EXPORT,
        ID_FILE_IMPORT, ID_FILE_PATTERN_INFO, ID_APP_EXIT, ID_TEMP_SAVE, ID_OP_TURNLEFT, ID_OP_TURNRIGHT,
        ID_OP_REVERSELR, ID_OP_REVERSEUD, ID_OP_MOVE, ID_INPUT_RANDOM, ID_EVOLUTION_1, ID_EVOLUTION_N,
        ID_EVOLUTION_INFINITY, ID_PROPERTY, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_RESIZEFIT, ID_VIEW_ZOOMIN,
        ID_VIEW_ZOOMOUT, ID_VIEW_ZOOMGRID, ID_VIEW_ZOOMPATTERN, ID_HELP_SHORTCUTS, ID_APP_ABOUT };
    // ID_INPUT_LIFE and ID_TEMP_LOAD cannot be in this list: toolbarStateFromTheStart finds the
    // first one checked and the second one disabled in a new window.
    for (int id : ids) {
        QAction* action = w.Frame()->GetAction(id);
        // Ends the test before a null action is used. The id serves as the message because there
        // is no action text to print yet.
        QVERIFY2(action, qPrintable(QString::number(id)));
        QCOMPARE(action->data().toInt(), id);
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        QVERIFY2(!action->isChecked(), qPrintable(action->text()));
    }
}

void MainFrameTest::shortcutsOfTheAccelerators()
{
    AppWindow w;
    QVERIFY(w.started);
    // shortcut() gives only the first key sequence of an action. Second keys, such as
    // Alt+Backspace for Undo, are checked through the dialog in
    // keyboardShortcutsListEveryShortcut.
    QCOMPARE(w.Frame()->GetAction(ID_FILE_NEW)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(w.Frame()->GetAction(ID_FILE_OPEN)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(w.Frame()->GetAction(ID_FILE_SAVE)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));

    // Ctrl+N makes a new document: the grid drawn on is reset.
    w.Grid()->SetCell(1, 1, Wall);
    // A simulated key press, not trigger(), so the shortcut itself has to work. The wall set
    // before it makes the reset visible, since a grid that was already empty would pass either
    // way.
    QTest::keyClick(w.Frame(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(w.Grid()->GetCell(1, 1), Empty);
}

// Help > Keyboard Shortcuts: one row for each command of the table that has a shortcut, with
// all of its keys.
void MainFrameTest::keyboardShortcutsListEveryShortcut()
{
    AppWindow w;
    QVERIFY(w.started);
    // Keyed by command name, so two rows with the same name would fall together and leave the
    // count below too small.
    QMap<QString, QString> rows;
    // Queued before the command is triggered, because the modal dialog holds up trigger() while it
    // is open. The timer fires in the dialog's own event loop, reads the rows and closes it.
    // Capturing rows by reference works because this function is still waiting in trigger() at
    // that time.
    QTimer::singleShot(0, [&rows] {
        auto* dlg = qobject_cast<CShortcutsDlg*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        for (const QString& row : dlg->Rows())
            rows.insert(row.section(QLatin1Char('\t'), 0, 0), row.section(QLatin1Char('\t'), 1));
        dlg->accept();
    });
    w.Frame()->GetAction(ID_HELP_SHORTCUTS)->trigger();
    // Adds 1 for a command with a shortcut and 0 for one without. A command with several keys
    // still counts once, as it has one row: Undo shows "Ctrl+Z, Alt+Backspace".
    int withShortcut = 0;
    for (const CommandInfo& info : Commands())
        withShortcut += info.shortcut != nullptr;
    // and the view's own keys and gestures.
    QCOMPARE(rows.size(), withShortcut + 4);
    QCOMPARE(rows.value(QStringLiteral("File > New")), QStringLiteral("Ctrl+N"));
    QCOMPARE(rows.value(QStringLiteral("Edit > Undo")), QStringLiteral("Ctrl+Z, Alt+Backspace"));
    QCOMPARE(rows.value(QStringLiteral("Edit > Redo")), QStringLiteral("Ctrl+Shift+Z, Ctrl+Y"));
}

void MainFrameTest::toolbarButtonsAndTips()
{
    AppWindow w;
    QVERIFY(w.started);
    QToolBar* bar = w.Frame()->GetToolBar();
    const QList<QAction*> buttons = bar->actions();
    // The thirteen of the table, then a separator, the speed control and N.
    QCOMPARE(buttons.size(), 16);
    QVERIFY(buttons[13]->isSeparator());
    // A widget placed on a toolbar is represented there by an action, which is why the two
    // controls appear among the buttons. The casts give both sides of QCOMPARE the same type, and
    // the pointers must be identical.
    QCOMPARE(bar->widgetForAction(buttons[14]), static_cast<QWidget*>(w.Frame()->GetSpeedControl()));
    QCOMPARE(bar->widgetForAction(buttons[15]), static_cast<QWidget*>(w.Frame()->GetSkipControl()));
    // In toolbar order, with id 0 standing for a separator. The position in this array is the
    // position on the bar, so entries cannot be reordered freely.
    const struct {
        int id;
        const char* tooltip;
    } expected[] = {
        { ID_FILE_NEW, "New" },
        { ID_FILE_OPEN, "Open" },
        { ID_FILE_SAVE, "Save" },
        { 0, nullptr },
        { ID_INPUT_LIFE, "Life" },
        { ID_INPUT_WALL, "Wall" },
        { ID_INPUT_WALLLIFE, "Wall Life" },
        { 0, nullptr },
        { ID_EVOLUTION_1, "1" },
        { ID_EVOLUTION_N, "N" },
        { ID_EVOLUTION_INFINITY, "Infinity" },
        { 0, nullptr },
        { ID_APP_ABOUT, "About" },
    };
    // Null at first, so the first button passes the comparison. Separators skip the assignment, so
    // Life is compared with Save, the last button before the gap.
    QImage previous;
    for (int i = 0; i < 13; ++i) {
        QAction* button = buttons.at(i);
        if (!expected[i].id) {
            QVERIFY(button->isSeparator());
            continue;
        }
        QCOMPARE(button->data().toInt(), expected[i].id);
        QCOMPARE(button->toolTip(), QString::fromLatin1(expected[i].tooltip));
        // Every button has its own 16 x 15 picture.
        QImage image = button->icon().pixmap(QSize(16, 15)).toImage();
        // Also catches a button without an icon, whose null pixmap has an empty size.
        QCOMPARE(image.size(), QSize(16, 15));
        QVERIFY(image != previous);
        previous = image;
    }
    QVERIFY(bar->isMovable());
    QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
    QCOMPARE(w.Frame()->toolBarArea(bar), Qt::TopToolBarArea);
}

void MainFrameTest::promptsInTheMessagePane()
{
    AppWindow w;
    QVERIFY(w.started);
    QStatusBar* status = w.Frame()->GetStatusBar();
    QCOMPARE(w.Frame()->GetPaneText(0), QStringLiteral("Ready"));

    // Compared letter by letter, so the spelling here must match the program's own texts,
    // "Evoluve" included.
    const struct {
        int id;
        const char* message;
    } prompts[] = {
        { ID_EVOLUTION_1, "Life Evoluve 1 Generation" },
        { ID_INPUT_WALLLIFE, "Select Input Wall Life" },
        { ID_APP_ABOUT, "Display program information, version number and copyright" },
        { ID_FILE_SAVE_AS, "Save the active document with a new name" },
        { ID_VIEW_TOOLBAR, "Show or hide the toolbar" },
        { ID_APP_EXIT, "Quit the application; prompts to save documents" },
    };
    for (const auto& p : prompts) {
        QAction* action = w.Frame()->GetAction(p.id);
        QCOMPARE(action->statusTip(), QString::fromLatin1(p.message));
        QWidget* button = w.Frame()->GetToolBar()->widgetForAction(action);
        // Save As, the toolbar toggle and Exit have no toolbar button, so for them only the status
        // tip is checked.
        if (!button)
            continue;
        // Resting on the button shows the prompt; leaving it brings "Ready" back.
        QEvent enter(QEvent::Enter);
        // sendEvent() delivers the event before it returns, so the message can be read on the next
        // line without a real pointer or an event loop.
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(status->currentMessage(), QString::fromLatin1(p.message));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        // The prompt is the status bar's temporary message, while "Ready" is the text of pane 0.
        // Both are checked, since clearing one says nothing about the other.
        QVERIFY(status->currentMessage().isEmpty());
        QCOMPARE(w.Frame()->GetPaneText(0), QStringLiteral("Ready"));
    }
}

void MainFrameTest::viewTogglesHideAndShowTheBars()
{
    AppWindow w;
    QVERIFY(w.started);
    QToolBar* toolBar = w.Frame()->GetToolBar();
    QStatusBar* statusBar = w.Frame()->GetStatusBar();
    // isVisible() is true only if the window itself is shown too, so this also confirms the
    // starting point for the toggles.
    QVERIFY(toolBar->isVisible() && statusBar->isVisible());

    w.Frame()->GetAction(ID_VIEW_TOOLBAR)->trigger();
    // Each bar is checked after the other's toggle as well, so a command that hid both would fail.
    QVERIFY(!toolBar->isVisible());
    QVERIFY(statusBar->isVisible());
    w.Frame()->GetAction(ID_VIEW_STATUS_BAR)->trigger();
    QVERIFY(!statusBar->isVisible());
    w.Frame()->GetAction(ID_VIEW_TOOLBAR)->trigger();
    w.Frame()->GetAction(ID_VIEW_STATUS_BAR)->trigger();
    QVERIFY(toolBar->isVisible() && statusBar->isVisible());
}

void MainFrameTest::newDocumentTitle()
{
    AppWindow w;
    QVERIFY(w.started);
    // No path was passed to AppWindow, so the title comes from a new document and not from a file
    // name.
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
    QVERIFY(!w.Frame()->GetActiveDocument()->IsModified());
}

void MainFrameTest::toolbarStateFromTheStart()
{
    AppWindow w;
    QVERIFY(w.started);
    // Before any command or menu: the update rules have run already.
    QVERIFY(w.Frame()->GetAction(ID_INPUT_LIFE)->isChecked());
    QVERIFY(!w.Frame()->GetAction(ID_INPUT_WALL)->isChecked());
    QVERIFY(!w.Frame()->GetAction(ID_TEMP_LOAD)->isEnabled());
    QVERIFY(w.Frame()->GetAction(ID_FILE_NEW)->isEnabled());
}

namespace {
// What the style is told to draw for a menu item.
class MenuItemLook : public QMenu {
public:
    // Subclassing is needed because initStyleOption() is protected in QMenu. The action joins this
    // menu only for the call. addAction() does not take ownership, so removing it afterwards
    // leaves the action in its real menu and on the toolbar.
    QStyleOptionMenuItem For(QAction* action)
    {
        addAction(action);
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        removeAction(action);
        return option;
    }
};
}

// An unchecked command must look like a plain item, without even an empty box, so checkType
// matters as well as checked. Life is checked at the start and Infinity while it runs, so both
// must lose their check box again, not merely never have had one.
void MainFrameTest::uncheckedItemsShowNoCheckBox()
{
    AppWindow w;
    QVERIFY(w.started);
    // Wall, then Life and Wall Life are unchecked; Infinity on and off again.
    w.Frame()->GetAction(ID_INPUT_WALL)->trigger();
    w.Frame()->GetAction(ID_EVOLUTION_INFINITY)->trigger();
    // Confirms that the first trigger really started the run. Otherwise the second one could be
    // the start, and the item would be examined in the wrong state.
    QVERIFY(w.View()->m_bRunning);
    w.Frame()->GetAction(ID_EVOLUTION_INFINITY)->trigger();
    QVERIFY(!w.View()->m_bRunning);

    MenuItemLook look;
    for (int id : { ID_INPUT_LIFE, ID_INPUT_WALLLIFE, ID_EVOLUTION_INFINITY, ID_EVOLUTION_1 }) {
        QAction* action = w.Frame()->GetAction(id);
        const QStyleOptionMenuItem option = look.For(action);
        QVERIFY2(option.checkType == QStyleOptionMenuItem::NotCheckable, qPrintable(action->text()));
        QVERIFY2(!option.checked, qPrintable(action->text()));
        if (auto* button = qobject_cast<QToolButton*>(w.Frame()->GetToolBar()->widgetForAction(action)))
            QVERIFY2(!button->isCheckable() && !button->isChecked(), qPrintable(action->text()));
    }
    // The opposite case: Wall was chosen above and must show its mark. Without it, the test would
    // pass even if no item could ever be checked.
    QAction* wall = w.Frame()->GetAction(ID_INPUT_WALL);
    const QStyleOptionMenuItem option = look.For(wall);
    QVERIFY(option.checkType != QStyleOptionMenuItem::NotCheckable);
    QVERIFY(option.checked);
    QVERIFY(qobject_cast<QToolButton*>(w.Frame()->GetToolBar()->widgetForAction(wall))->isChecked());
}

// The test class is declared in this .cpp, so its moc output has to be included below for the
// meta-object, through which Qt Test finds the private slots.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
