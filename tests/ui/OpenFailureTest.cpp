// Open failing half-way through a file (an I/O error after the size line): a grid small enough
// to be read through a copy stays as it was, with its title; the largest grids, read in place,
// leave the view laid out for what the grid holds now, the document untitled so that Save
// cannot put the mixture over the old file, and the user told.
#include "WindowFixture.h"

#include "CBackBufferDC.h"
#include "CCellGrid.h"
#include "CommandIds.h"
#include "DocumentFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Reads of the file named here fail with EIO once g_failAfter bytes of it were read.
char g_failPath[4096];
long long g_failAfter = 0;
long long g_readSoFar = 0;
bool g_failed = false;

bool IsFailingFile(int fd)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    char target[sizeof g_failPath];
    const ssize_t n = ::readlink(self, target, sizeof target - 1);
    return n > 0 && static_cast<size_t>(n) == std::strlen(g_failPath)
        && std::memcmp(target, g_failPath, n) == 0;
}
}

// This program's read(): the C library's is replaced for the whole process, so a disk error can
// be had half-way through one chosen file. Everything else goes straight to the system call.
extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    if (g_failPath[0] != '\0' && IsFailingFile(fd)) {
        if (g_readSoFar >= g_failAfter) {
            g_failed = true;
            errno = EIO;
            return -1;
        }
        count = std::min<size_t>(count, static_cast<size_t>(g_failAfter - g_readSoFar));
        const ssize_t n = ::syscall(SYS_read, fd, buffer, count);
        if (n > 0)
            g_readSoFar += n;
        return n;
    }
    return ::syscall(SYS_read, fd, buffer, count);
}

namespace {
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class OpenFailureTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void errorHalfWay_data();
    void errorHalfWay();

private:
    QTemporaryDir m_dir;
    QString m_bigPath;
};

void OpenFailureTest::initTestCase()
{
    // A 6000 x 6000 torus whose cells take several archive buffers: rows 0 to 7 alternate.
    QVERIFY(m_dir.isValid());
    // The name as the system gives it back for an open file.
    m_bigPath = QDir(QFileInfo(m_dir.path()).canonicalFilePath()).filePath(QStringLiteral("big.tsl"));
    CCellGrid big;
    big.Resize(6000, 6000);
    big.m_topology = Torus;
    for (int y = 0; y < 8; ++y)
        for (int x = y % 2; x < 6000; x += 2)
            big.SetCell(x, y, Newborn);
    SaveDocument(Local(m_bigPath), big);
    QVERIFY(QFileInfo(m_bigPath).size() > 3 * 4096);
}

void OpenFailureTest::errorHalfWay_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("read through a copy") << 100 << false;
    QTest::newRow("read in place") << 5000 << true;
}

void OpenFailureTest::errorHalfWay()
{
    QFETCH(int, oldSize);
    QFETCH(bool, inPlace);
    const QString oldPath = m_dir.filePath(QStringLiteral("old%1.tsl").arg(oldSize));
    {
        CCellGrid old;
        old.Resize(oldSize, oldSize);
        old.SetCell(7, 7, Wall);
        SaveDocument(Local(oldPath), old);
    }
    const QByteArray oldBytes = ReadAll(oldPath);
    AppWindow w({ oldPath });
    QVERIFY(w.started);
    QCOMPARE(w.Grid()->m_width, oldSize);
    const QString oldTitle = QStringLiteral("old%1.tsl - Tessarel4").arg(oldSize);
    QCOMPARE(w.Frame()->windowTitle(), oldTitle);

    // The first archive buffer (the header and some cells) arrives; the next read fails.
    std::snprintf(g_failPath, sizeof g_failPath, "%s", Local(m_bigPath).c_str());
    g_failAfter = 4096;
    g_readSoFar = 0;
    g_failed = false;
    CDocument* opened = w.app->OpenDocumentFile(m_bigPath);
    g_failPath[0] = '\0';
    QVERIFY(g_failed);
    QVERIFY(!opened);

    QCOMPARE(w.messages.size(), 1);
    const QString message = w.messages.at(0);
    QVERIFY2(message.startsWith(QStringLiteral("Failed to open document.")), qPrintable(message));
    QVERIFY2(message.contains(m_bigPath), qPrintable(message));
    CTessarel4View* view = w.View();
    CDocument* doc = w.Frame()->GetActiveDocument();
    if (!inPlace) {
        // Nothing changed: the old grid, its file and its title.
        QCOMPARE(w.Grid()->m_width, oldSize);
        QCOMPARE(w.Grid()->GetCell(7, 7), Wall);
        QCOMPARE(w.Grid()->m_topology, Plain);
        QCOMPARE(w.Frame()->windowTitle(), oldTitle);
        QCOMPARE(doc->GetPathName(), QFileInfo(oldPath).absoluteFilePath());
        QVERIFY2(!message.contains(QStringLiteral("untitled")), qPrintable(message));
        return;
    }

    // The grid took the file's size before the error; the view follows it.
    CCellGrid* grid = w.Grid();
    QCOMPARE(grid->m_width, 6000);
    QCOMPARE(grid->m_height, 6000);
    const int c = view->m_nCellSize;
    QCOMPARE(view->GetTotalSize(), QSize(6000 * c, 6000 * c));
    const QRect client = view->GetClientRect();
    QCOMPARE(view->horizontalScrollBar()->maximum(), 6000 * c - client.width());
    QCOMPARE(view->verticalScrollBar()->maximum(), 6000 * c - client.height());
    QCOMPARE(view->m_pBackBuffer->m_nWidth, client.width() + 2 * c);
    QCOMPARE(view->m_pBackBuffer->m_nHeight, client.height() + 2 * c);
    // The status bar shows it too.
    QCOMPARE(w.Frame()->GetPaneText(4), QStringLiteral("Torus"));
    // The far corner is on the screen when scrolled there.
    view->ScrollToPosition(QPoint(6000 * c, 6000 * c));
    QCoreApplication::processEvents();
    QCOMPARE(view->GetDeviceScrollPosition(), QPoint(6000 * c - client.width(), 6000 * c - client.height()));

    // Untitled, and the user is told.
    QCOMPARE(w.Frame()->windowTitle(), QStringLiteral("Untitled - Tessarel4"));
    QVERIFY(doc->GetPathName().isEmpty());
    QVERIFY2(message.contains(QStringLiteral("untitled")), qPrintable(message));

    // Save asks for a name; cancelling it leaves the old file as it was.
    QStringList asked;
    CFileDialog::SetHandler([&](bool open, const QString&) {
        asked << (open ? QStringLiteral("open") : QStringLiteral("save"));
        return QString();
    });
    w.Frame()->GetAction(ID_FILE_SAVE)->trigger();
    QCOMPARE(asked, QStringList { QStringLiteral("save") });
    QCOMPARE(ReadAll(oldPath), oldBytes);
}

QTEST_MAIN(OpenFailureTest)
#include "OpenFailureTest.moc"
