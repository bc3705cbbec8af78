// The document in the window: New keeps what it should, files open from the command line,
// by a drop and through File Open, saving goes through the file dialog, a failing save keeps
// the old file, a failing open keeps the grid, and the recent-file list is kept.
#include "WindowFixture.h"

#include "CCellGrid.h"
#include "CDocument.h"
#include "CommandIds.h"
#include "DocumentFile.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/resource.h>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 20 x 30 torus with rule B36/S23, generation 9 and a few cells, saved to `path`.
void WriteSample(const QString& path)
{
    CCellGrid grid;
    grid.Resize(20, 30);
    grid.m_topology = Torus;
    grid.m_born[6] = 1;
    grid.m_generation = 9;
    grid.SetCell(1, 2, Newborn);
    grid.SetCell(19, 29, Wall);
    grid.SetCell(5, 5, WallLife);
    SaveDocument(QFile::encodeName(path).toStdString(), grid);
}

void ExpectSample(const CCellGrid& grid)
{
    QCOMPARE(grid.m_width, 20);
    QCOMPARE(grid.m_height, 30);
    QCOMPARE(grid.m_topology, Torus);
    QCOMPARE(int(grid.m_born[3]), 1);
    QCOMPARE(int(grid.m_born[6]), 1);
    QCOMPARE(grid.m_generation, 9);
    QCOMPARE(grid.GetCell(1, 2), Newborn);
    QCOMPARE(grid.GetCell(19, 29), Wall);
    QCOMPARE(grid.GetCell(5, 5), WallLife);
    QCOMPARE(grid.GetCell(0, 0), Empty);
}
} // namespace

class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void newKeepsTopologyRuleAndSettings();
    void openFromTheCommandLine();
    void startUpFailsOnAFileThatCannotBeOpened();
    void openByADrop();
    void dropWhileRunningOpensAndRunsOn();
    void drawSaveNewOpen();
    void failingSaveKeepsTheOldFile();
    void failingOpenKeepsTheGrid();
    void recentFilesAreKept();
};

void DocumentTest::newKeepsTopologyRuleAndSettings()
{
    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    CCellGrid* grid = w.Grid();
    grid->Resize(100, 40);
    grid->m_topology = Torus;
    grid->m_born[6] = 1;
    grid->m_generation = 31;
    grid->m_density = 0.5;
    grid->SetCell(3, 3, Survivor);
    view->m_pSavedGrid = grid->Clone();
    view->m_nCellSize = 4;
    view->m_nSpeed = 0;
    view->m_nSkip = 7;
    view->m_bDrawLine = false;
    view->m_nInputState = Wall;

    w.Frame()->GetAction(ID_FILE_NEW)->trigger();

    grid = w.Grid();
    QCOMPARE(grid->m_width, 64);
    QCOMPARE(grid->m_height, 64);
    QCOMPARE(grid->m_generation, 0);
    QCOMPARE(grid->m_density, 0.0);
    QCOMPARE(grid->GetCell(3, 3), Empty);
    QCOMPARE(grid->m_topology, Torus);
    for (int n = 0; n < 9; ++n) {
        QCOMPARE(int(grid->m_born[n]), (n == 3 || n == 6) ? 1 : 0);
        QCOMPARE(int(grid->m_survive[n]), (n == 2 || n == 3) ? 1 : 0);
    }
    QVERIFY(view->m_pSavedGrid);
    QCOMPARE(view->m_pSavedGrid->m_width, 100);
    QCOMPARE(view->m_nCellSize, 4);
    QCOMPARE(view->m_nSpeed, 0);
    QCOMPARE(view->m_nSkip, 7);
    QCOMPARE(view->m_bDrawLine, false);
    QCOMPARE(view->m_nInputState, int(Wall));
    // Laid out again for the new size, and the status bar shows it.
    QCOMPARE(view->GetTotalSize(), QSize(64 * 4, 64 * 4));
    QCOMPARE(w.Frame()->GetPaneText(2), QStringLiteral("        0"));
    QCOMPARE(w.Frame()->GetPaneText(4), QStringLiteral("Torus"));
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
    QVERIFY(w.messages.isEmpty());
}

void DocumentTest::openFromTheCommandLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.tsl"));
    WriteSample(path);
    AppWindow w({ path });
    QVERIFY(w.started);
    ExpectSample(*w.Grid());
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("sample.tsl - Tessarel4"));
    QCOMPARE(w.View()->GetTotalSize(), QSize(20 * 8, 30 * 8));
    // The panes show the file's grid from the first refresh on (they start at their initial
    // texts, StatusBarTest).
    w.Move(QPoint(1, 1));
    QCOMPARE(w.Frame()->GetPaneText(4), QStringLiteral("Torus"));
    QCOMPARE(w.Frame()->GetPaneText(2), QStringLiteral("        9"));
    QVERIFY(!w.Frame()->GetActiveDocument()->IsModified());
    QVERIFY(w.messages.isEmpty());
}

void DocumentTest::startUpFailsOnAFileThatCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.tsl"));
    AppWindow w({ path });
    QVERIFY(!w.started);
    QVERIFY(!w.app->m_pMainWnd);
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.at(0).contains(path), qPrintable(w.messages.at(0)));
    QVERIFY2(w.messages.at(0).contains(QStringLiteral("No such file")), qPrintable(w.messages.at(0)));
}

namespace {
// A drop as the window system delivers it, with the action the source proposes; the event
// comes back with the action the window answered.
Qt::DropAction Drop(QWidget* frame, const QString& path, Qt::DropAction proposed, bool* entered = nullptr)
{
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at = frame->rect().center();
    QDragEnterEvent enter(at, proposed | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QCoreApplication::sendEvent(frame, &enter);
    if (entered)
        *entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    QDropEvent drop(QPointF(at), proposed | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(proposed);
    QCoreApplication::sendEvent(frame, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
} // namespace

void DocumentTest::openByADrop()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.tsl"));
    WriteSample(path);
    AppWindow w;
    QVERIFY(w.started);
    QVERIFY(w.Frame()->acceptDrops());

    // Answered as a copy whatever the source proposes: a source that moves would delete the
    // file after a drop answered as a move.
    for (Qt::DropAction proposed : { Qt::CopyAction, Qt::MoveAction, Qt::LinkAction }) {
        bool entered = false;
        QCOMPARE(Drop(w.Frame(), path, proposed, &entered), Qt::CopyAction);
        QVERIFY(entered);
        ExpectSample(*w.Grid());
        QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("dropped.tsl - Tessarel4"));
        QVERIFY(QFile::exists(path));
        w.Grid()->Resize(16, 16);
    }

    // Something that is not a local file is refused.
    const QPoint at = w.Frame()->rect().center();
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QCoreApplication::sendEvent(w.Frame(), &refused);
    QVERIFY(!refused.isAccepted());
}

// Open is greyed while the grid runs, but a drop is the user's own choice of a file: it opens,
// and the run goes on with the new grid.
void DocumentTest::dropWhileRunningOpensAndRunsOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("running.tsl"));
    WriteSample(path);
    AppWindow w;
    QVERIFY(w.started);
    w.View()->m_nSpeed = 0;
    w.Frame()->GetAction(ID_EVOLUTION_INFINITY)->trigger();
    QVERIFY(w.View()->m_bRunning);
    QVERIFY(!w.Frame()->GetAction(ID_FILE_OPEN)->isEnabled());

    QCOMPARE(Drop(w.Frame(), path, Qt::CopyAction), Qt::CopyAction);
    QCOMPARE(w.Grid()->m_width, 20);
    QCOMPARE(w.Grid()->m_topology, Torus);
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("running.tsl - Tessarel4"));
    QVERIFY(w.View()->m_bRunning);
    QVERIFY(w.Frame()->GetAction(ID_EVOLUTION_INFINITY)->isChecked());
    QVERIFY(!w.Frame()->GetAction(ID_FILE_OPEN)->isEnabled());
    // The file's grid is at generation 9; the run carries on from there.
    QTRY_VERIFY_WITH_TIMEOUT(w.Grid()->m_generation >= 12, 5000);
    QCOMPARE(w.Grid()->m_width, 20);
    w.Frame()->GetAction(ID_EVOLUTION_INFINITY)->trigger();
    QVERIFY(w.messages.isEmpty());
}

void DocumentTest::drawSaveNewOpen()
{
    QTemporaryDir dir;
    AppWindow w;
    QVERIFY(w.started);
    QString chosen = dir.filePath(QStringLiteral("drawing")); // no extension: .tsl is added
    QStringList asked;
    CFileDialog::SetHandler([&](bool open, const QString&) {
        asked << (open ? QStringLiteral("open") : QStringLiteral("save"));
        return chosen;
    });

    // Draw a wall line and a cell with the mouse.
    w.View()->m_nInputState = Wall;
    w.Press(Qt::LeftButton, QPoint(3, 3));
    w.Move(QPoint(11, 3), Qt::LeftButton);
    w.Release(Qt::LeftButton, QPoint(11, 3));
    w.View()->m_nInputState = Newborn;
    w.Press(Qt::LeftButton, QPoint(40, 40));

    // Save on an untitled document asks for a name, as Save As does.
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(asked, QStringList { QStringLiteral("save") });
    const QString saved = chosen + QStringLiteral(".tsl");
    QVERIFY(QFile::exists(saved));
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("drawing.tsl - Tessarel4"));
    QVERIFY(ReadAll(saved).startsWith("Tessarel(Ver.4)\n64 64\n"));

    // A second Save writes to the same file without asking.
    w.Grid()->SetCell(63, 63, Survivor);
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(asked.size(), 1);

    w.Frame()->GetAction(ID_FILE_NEW)->trigger();
    QCOMPARE(w.Grid()->GetCell(0, 0), Empty);

    chosen = saved;
    w.Frame()->GetAction(ID_FILE_OPEN)->trigger();
    QCOMPARE(asked.last(), QStringLiteral("open"));
    QCOMPARE(w.Grid()->GetCell(0, 0), Wall);
    QCOMPARE(w.Grid()->GetCell(1, 0), Wall);
    QCOMPARE(w.Grid()->GetCell(5, 5), Newborn);
    QCOMPARE(w.Grid()->GetCell(63, 63), Survivor);
    QCOMPARE(w.Grid()->GetCell(2, 0), Empty);

    // Cancel in the dialog changes nothing.
    chosen.clear();
    w.Frame()->GetAction(ID_FILE_SAVE_AS)->trigger();
    w.Frame()->GetAction(ID_FILE_OPEN)->trigger();
    QCOMPARE(w.Grid()->GetCell(0, 0), Wall);
    QVERIFY(w.messages.isEmpty());
}

void DocumentTest::failingSaveKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.tsl"));
    WriteSample(path);
    const QByteArray before = ReadAll(path);
    QVERIFY(!before.isEmpty());

    AppWindow w({ path });
    QVERIFY(w.started);
    // A grid whose file is far larger than the process may write (root ignores permissions,
    // not the file size limit).
    w.Grid()->Resize(400, 400);
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 400; ++y)
            w.Grid()->SetCell(x, y, static_cast<CellState>((x * 7 + y) % 5));

    rlimit old {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(ReadAll(path), before);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("old.tsl") });
    QCOMPARE(w.messages.size(), 1);
    const QString& message = w.messages.at(0);
    QVERIFY2(message.startsWith(QStringLiteral("Failed to save document.")), qPrintable(message));
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("too large")), qPrintable(message));
    // The grid is still there, and a later save succeeds.
    QCOMPARE(w.Grid()->m_width, 400);
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(w.messages.size(), 1);
    QVERIFY(ReadAll(path).startsWith("Tessarel(Ver.4)\n400 400\n"));
}

void DocumentTest::failingOpenKeepsTheGrid()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.tsl"));
    WriteSample(path);
    AppWindow w({ path });
    QVERIFY(w.started);
    w.Grid()->SetCell(2, 2, Survivor);

    const QString missing = dir.filePath(QStringLiteral("nothing.tsl"));
    QVERIFY(!w.app->OpenDocumentFile(missing));
    // A folder opens but cannot be read.
    QVERIFY(!w.app->OpenDocumentFile(dir.path()));

    QCOMPARE(w.messages.size(), 2);
    QVERIFY2(w.messages.at(0).startsWith(QStringLiteral("Failed to open document.")),
        qPrintable(w.messages.at(0)));
    QVERIFY2(w.messages.at(0).contains(missing), qPrintable(w.messages.at(0)));
    QVERIFY2(w.messages.at(1).contains(dir.path()), qPrintable(w.messages.at(1)));
    ExpectSample(*w.Grid());
    QCOMPARE(w.Grid()->GetCell(2, 2), Survivor);
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("kept.tsl - Tessarel4"));
    QCOMPARE(w.Frame()->GetActiveDocument()->GetPathName(), path);
}

void DocumentTest::recentFilesAreKept()
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << dir.filePath(QStringLiteral("f%1.tsl").arg(i));
        WriteSample(paths.last());
    }
    {
        AppWindow w;
        QVERIFY(w.started);
        for (const QString& path : paths)
            QVERIFY(w.app->OpenDocumentFile(path));
        QCOMPARE(
            w.app->GetRecentFileList(), (QStringList { paths.at(4), paths.at(3), paths.at(2), paths.at(1) }));
    }
    QSettings settings(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Tessarel4"));
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), paths.at(4));
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File4")).toString(), paths.at(1));
    QVERIFY(!settings.contains(QStringLiteral("Recent File List/File5")));

    // The next run starts with the list, and no menu shows it.
    AppWindow next;
    QVERIFY(next.started);
    QCOMPARE(next.app->GetRecentFileList().size(), 4);
    QCOMPARE(next.app->GetRecentFileList().at(0), paths.at(4));
    for (QAction* top : next.Frame()->menuBar()->actions())
        for (QAction* item : top->menu()->actions())
            QVERIFY(!item->text().contains(QStringLiteral("f4.tsl")));
}

QTEST_MAIN(DocumentTest)
#include "DocumentTest.moc"
