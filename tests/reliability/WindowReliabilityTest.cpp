// The window when memory runs out and under load. Out of memory, opening a document too large for
// the memory left or making the temporary copy tells the user and leaves the grid as it was, and
// the window goes on. Under load, continuous evolution at the fastest speed with N = 100 runs on
// a large grid while the mouse paints and the user stops, restarts, saves and opens; before and
// after every action the window's grid must equal the same sequence run on the engine alone.
// LeakSanitizer checks the whole run in the sanitizer build.
#include "WindowFixture.h"

#include "CCellGrid.h"
#include "CommandIds.h"
#include "DocumentFile.h"
#include "GridCells.h"
#include "RandomGrid.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

// Under AddressSanitizer an allocation refused by the address-space limit must come back as
// null (std::bad_alloc) instead of ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// Caps the address space at what the process maps now plus headroom until destroyed.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t headroom)
    {
        // Free memory that the heap keeps would serve allocations without a new mapping.
        malloc_trim(0);
        getrlimit(RLIMIT_AS, &m_old);
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t mapped = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                mapped = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
        rlimit limited = m_old;
        limited.rlim_cur = mapped + headroom;
        m_bActive = mapped > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    bool Active() const { return m_bActive; }

private:
    rlimit m_old {};
    bool m_bActive = false;
};

std::unique_ptr<CCellGrid> RandomGrid(int width, int height, Topology topology, unsigned seed)
{
    std::mt19937 rng(seed);
    RandomGridParams params = ShapeParams(width, height, topology);
    params.randomRule = false;
    params.mix = { 20, 10, 2, 1 };
    return MakeRandomGrid(rng, params);
}

void Trigger(AppWindow& w, int id)
{
    QAction* action = w.Frame()->GetAction(id);
    QVERIFY2(action, qPrintable(QStringLiteral("no action %1").arg(id)));
    QVERIFY2(action->isEnabled(), qPrintable(QStringLiteral("action %1 is disabled").arg(id)));
    action->trigger();
}

} // namespace

class WindowReliabilityTest : public QObject {
    Q_OBJECT
private slots:
    void openingATooLargeDocumentKeepsTheGrid();
    void openingAFifoOrADeviceIsRefusedAtOnce();
    void temporarySaveWithoutMemoryKeepsTheGrid();
    void continuousRunUnderLoadMatchesTheEngine();
};

void WindowReliabilityTest::openingATooLargeDocumentKeepsTheGrid()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.tsl"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Tessarel(Ver.4)\n32000 32000\nTORUS\n000100000\n001100000\n0\nB7");
    }
    AppWindow w;
    QVERIFY(w.started);
    w.View()->SetGrid(RandomGrid(200, 150, KleinUD, 1));
    w.View()->OnInitialUpdate();
    const auto before = CopyGrid(*w.Grid());

    {
        AddressSpaceLimit limit(256 * kMiB); // a quarter of one buffer of the largest grid
        QVERIFY(limit.Active());
        w.app->OpenDocumentFile(path);
    }
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.at(0).startsWith(QStringLiteral("Failed to open document.")),
        qPrintable(w.messages.at(0)));
    QVERIFY2(w.messages.at(0).contains(QStringLiteral("32000 x 32000")), qPrintable(w.messages.at(0)));
    QCOMPARE(QString::fromStdString(GridDifference(*before, *w.Grid())), QString());

    // The window goes on: it paints, steps and saves as before.
    QTest::qWait(20);
    Trigger(w, ID_EVOLUTION_1);
    before->Evolve(1);
    QCOMPARE(QString::fromStdString(GridDifference(*before, *w.Grid())), QString());
    QCOMPARE(w.messages.size(), 1);
}

// A FIFO without a writer would block the window's thread for ever and /dev/zero never ends:
// both are refused before anything is read, and the grid stays.
void WindowReliabilityTest::openingAFifoOrADeviceIsRefusedAtOnce()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.tsl"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    AppWindow w;
    QVERIFY(w.started);
    w.View()->SetGrid(RandomGrid(40, 30, Torus, 2));
    w.View()->OnInitialUpdate();
    const auto before = CopyGrid(*w.Grid());
    const QString paths[] = { fifo, QStringLiteral("/dev/zero") };
    for (const QString& path : paths) {
        w.messages.clear();
        w.app->OpenDocumentFile(path);
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages.at(0).contains(QStringLiteral("it is not a regular file")),
            qPrintable(w.messages.at(0)));
        QCOMPARE(QString::fromStdString(GridDifference(*before, *w.Grid())), QString());
    }
}

void WindowReliabilityTest::temporarySaveWithoutMemoryKeepsTheGrid()
{
    AppWindow w;
    QVERIFY(w.started);
    // Buffers of 81 MB: larger than any heap of the allocator's own, so that a copy needs new
    // mappings whatever memory earlier tests left free.
    auto grid = RandomGrid(200, 200, Torus, 2);
    grid->Resize(9000, 9000);
    grid->SetCell(8999, 8999, WallLife);
    w.View()->SetGrid(std::move(grid));
    w.View()->OnInitialUpdate();
    const auto before = CopyGrid(*w.Grid());

    {
        AddressSpaceLimit limit(8 * kMiB);
        QVERIFY(limit.Active());
        Trigger(w, ID_TEMP_SAVE);
    }
    QCOMPARE(w.messages.size(), 1);
    QVERIFY2(w.messages.at(0).contains(QStringLiteral("Not enough memory")), qPrintable(w.messages.at(0)));
    QVERIFY(!w.View()->m_pSavedGrid);
    QCOMPARE(QString::fromStdString(GridDifference(*before, *w.Grid())), QString());

    // With the memory back, the same command works.
    Trigger(w, ID_TEMP_SAVE);
    QVERIFY(w.View()->m_pSavedGrid);
    QCOMPARE(QString::fromStdString(CellDifference(*before, *w.View()->m_pSavedGrid)), QString());
    QCOMPARE(w.messages.size(), 1);
}

void WindowReliabilityTest::continuousRunUnderLoadMatchesTheEngine()
{
    constexpr int kSkip = 100;
    constexpr qint64 kRunMs = 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.tsl"));
    CFileDialog::SetHandler([&](bool, const QString&) { return path; });

    AppWindow w;
    QVERIFY(w.started);
    CTessarel4View* view = w.View();
    view->SetGrid(RandomGrid(1000, 800, Torus, 3));
    view->OnInitialUpdate();
    view->m_nSkip = kSkip;
    view->m_nSpeed = 0; // 50 ms, the fastest
    auto model = CopyGrid(*w.Grid());

    std::mt19937 rng(4);
    int ticks = 0;
    // Ticks of this grid run on the worker; the test looks at the grid between them, as the
    // window does.
    const auto waitForTheTickOnTheWorker = [&] { view->WaitForWork(); };
    // The ticks since the last look: the window advanced by whole ticks of N generations.
    const auto catchUp = [&] {
        waitForTheTickOnTheWorker();
        const int behind = w.Grid()->m_generation - model->m_generation;
        QVERIFY2(behind >= 0 && behind % kSkip == 0,
            qPrintable(QStringLiteral("generation off by %1").arg(behind)));
        for (int i = 0; i < behind / kSkip; ++i)
            model->Evolve(kSkip);
        ticks += behind / kSkip;
    };
    const auto same = [&](const char* after) {
        waitForTheTickOnTheWorker();
        const std::string difference = GridDifference(*model, *w.Grid());
        QVERIFY2(difference.empty(),
            qPrintable(QStringLiteral("after %1: %2").arg(after, QString::fromStdString(difference))));
    };
    // A stroke along a row of the visible cells; the pointer first rests on a cell off the
    // stroke so that the first cell of the stroke counts as new.
    const auto stroke = [&](Qt::MouseButton button, CellState state) {
        const int c = view->m_nCellSize;
        const QPoint start(int(rng() % 60) * c + 1, int(rng() % 40) * c + 1);
        w.Move(QPoint(start.x(), start.y() + 20 * c));
        const int length = 1 + int(rng() % 12);
        for (int i = 0; i < length; ++i) {
            const QPoint p(start.x() + i * c, start.y());
            if (i == 0)
                w.Press(button, p);
            else
                w.Move(p, button);
            const QPoint cell = view->CellFromPoint(p);
            model->SetCell(cell.x(), cell.y(), state);
        }
        w.Release(button, QPoint(start.x() + (length - 1) * c, start.y()));
        // The density pane shows the grid as edited, not only as last stepped.
        model->m_density = StepDensity(*model);
    };

    Trigger(w, ID_EVOLUTION_INFINITY);
    QVERIFY(view->m_bRunning);
    bool saved = false;
    QElapsedTimer clock;
    clock.start();
    for (int action = 0; clock.elapsed() < kRunMs; ++action) {
        QTest::qWait(10 + int(rng() % 120));
        catchUp();
        switch (action % 8) {
        case 0:
        case 1:
        case 2:
            stroke(Qt::LeftButton, Newborn);
            same("painting");
            break;
        case 3:
            stroke(Qt::RightButton, Empty);
            same("erasing");
            break;
        case 4:
            Trigger(w, ID_INPUT_WALL);
            stroke(Qt::LeftButton, Wall);
            Trigger(w, ID_INPUT_LIFE);
            same("painting walls");
            break;
        case 5:
            Trigger(w, ID_EVOLUTION_INFINITY);
            QVERIFY(!view->m_bRunning);
            catchUp();
            Trigger(w, ID_FILE_SAVE);
            saved = true;
            same("stopping and saving");
            break;
        case 6: {
            QVERIFY(!view->m_bRunning);
            QTest::qWait(120); // stopped: no tick may come
            Trigger(w, ID_FILE_OPEN);
            same("opening what was saved");
            Trigger(w, ID_EVOLUTION_INFINITY);
            QVERIFY(view->m_bRunning);
            break;
        }
        default:
            same("running");
            break;
        }
        if (QTest::currentTestFailed())
            break;
    }
    if (view->m_bRunning)
        Trigger(w, ID_EVOLUTION_INFINITY);
    catchUp();
    same("the last stop");
    QVERIFY(saved);
    QVERIFY2(ticks >= 5, // a busy machine may be slow, but ticks must have come
        qPrintable(QStringLiteral("only %1 ticks in %2 ms").arg(ticks).arg(kRunMs)));
    QCOMPARE(w.messages, QStringList());
    qInfo("%d ticks of %d generations", ticks, kSkip);
}

QTEST_MAIN(WindowReliabilityTest)
#include "WindowReliabilityTest.moc"
