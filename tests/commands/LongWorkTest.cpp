// Long work on a big grid runs on the worker, through the real window: a long Evolution N
// shows its progress, can be cancelled and stops at a whole generation, a run's ticks step on
// the worker, and meanwhile the window's event loop goes on.
#include "CCellGrid.h"
#include "CMainFrame.h"
#include "CTessarel4View.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "GridFile.h"
#include "WindowFixture.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {
constexpr int kSide = 1024; // far past what runs at once on the window's thread
}

class LongWorkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup() { m_window.reset(); }

    void longEvolutionCancelsAtAWholeGeneration();
    void runTicksOnTheWorker();
    void dropDuringATickOpensAfterIt();

private:
    void Trigger(int id) { m_window->Frame()->GetAction(id)->trigger(); }
    bool Enabled(int id) const { return m_window->Frame()->GetAction(id)->isEnabled(); }
    CCellGrid& Grid() const { return *m_window->View()->m_pGrid; }
    // The grid's generation once a tick still on the worker is done, as the window reads it.
    int GenerationBetweenTicks() const
    {
        m_window->View()->WaitForWork();
        return Grid().m_generation;
    }

    std::unique_ptr<AppWindow> m_window;
    std::unique_ptr<CCellGrid> m_start;
};

void LongWorkTest::init()
{
    m_window = std::make_unique<AppWindow>();
    QVERIFY(m_window->started);
    Grid().Resize(kSide, kSide);
    Grid().m_topology = Torus;
    std::srand(7);
    Grid().FillRandom(35);
    m_window->View()->OnInitialUpdate();
    m_start = Grid().Clone();
}

void LongWorkTest::longEvolutionCancelsAtAWholeGeneration()
{
    constexpr int kSteps = 1000000000;
    CTessarel4View* view = m_window->View();
    view->m_nSkip = kSteps;

    int beats = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(20);

    bool sawDialog = false;
    QTimer::singleShot(900, [&] {
        // Meanwhile: the progress dialog is up, every command waits, and the view still paints.
        auto* dialog = view->findChild<QProgressDialog*>(QStringLiteral("WorkProgress"));
        // Whatever fails below, the run must end.
        auto stop = qScopeGuard([view] { view->m_worker.RequestStop(); });
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        for (int id : { ID_FILE_NEW, ID_EVOLUTION_INFINITY, ID_INPUT_WALL, ID_APP_EXIT })
            QVERIFY2(!Enabled(id), qPrintable(QString::number(id)));
        QVERIFY(!view->viewport()->grab().isNull());
        auto* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        stop.dismiss();
        sawDialog = true;
    });
    Trigger(ID_EVOLUTION_N);
    heartbeat.stop();

    QVERIFY(sawDialog); // and Cancel was clicked: the stop below is its
    QVERIFY2(beats >= 20, qPrintable(QString::number(beats)));
    QVERIFY(!view->IsGridBusy());
    QVERIFY(!view->findChild<QProgressDialog*>(QStringLiteral("WorkProgress")));
    const int done = Grid().m_generation;
    QVERIFY(done > 0 && done < kSteps);
    m_start->Evolve(done);
    QCOMPARE(Cells(Grid()), Cells(*m_start));
    QCOMPARE(m_window->Frame()->GetPaneText(2), QString::asprintf("%9d", done));
    QVERIFY(Enabled(ID_FILE_NEW));
}

void LongWorkTest::runTicksOnTheWorker()
{
    constexpr int kSkip = 30;
    CTessarel4View* view = m_window->View();
    view->m_nSkip = kSkip;
    view->m_nSpeed = 0;

    int beats = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(10);
    Trigger(ID_EVOLUTION_INFINITY);
    // The ticks go to the worker: the window's loop sees one under way.
    QTRY_VERIFY_WITH_TIMEOUT(view->IsGridBusy(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(GenerationBetweenTicks() >= 3 * kSkip, 20000);
    Trigger(ID_EVOLUTION_INFINITY);
    heartbeat.stop();
    QVERIFY(beats >= 3);

    // A stop lets the tick on the worker end as it began: whole ticks of N generations.
    const int done = GenerationBetweenTicks();
    QCOMPARE(done % kSkip, 0);
    QTest::qWait(150);
    QCOMPARE(Grid().m_generation, done);
    m_start->Evolve(done);
    QCOMPARE(Cells(Grid()), Cells(*m_start));
    QVERIFY(Enabled(ID_OP_TURNLEFT));
}

void LongWorkTest::dropDuringATickOpensAfterIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.tsl"));
    CCellGrid small;
    small.Resize(40, 30);
    small.SetCell(2, 2, Wall);
    SaveGridFile(QFile::encodeName(path).toStdString(), small);

    CTessarel4View* view = m_window->View();
    view->m_nSkip = 50;
    view->m_nSpeed = 0;
    view->m_bStopWhenSettled = false; // the small grid is empty: the run would stop by itself
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(view->IsGridBusy(), 5000);
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at = m_window->Frame()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window->Frame(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window->Frame(), &drop);
    QCOMPARE(m_window->messages, QStringList());
    // Opened once the tick was done, and the run goes on with the small grid.
    QCOMPARE(Grid().m_width, 40);
    QCOMPARE(Grid().GetCell(2, 2), Wall);
    QVERIFY(view->m_bRunning);
    QTRY_VERIFY_WITH_TIMEOUT(GenerationBetweenTicks() >= 100, 5000);
    Trigger(ID_EVOLUTION_INFINITY);
    QCOMPARE(Grid().GetCell(2, 2), Wall);
    QVERIFY(m_window->messages.isEmpty());
}

QTEST_MAIN(LongWorkTest)
#include "LongWorkTest.moc"
