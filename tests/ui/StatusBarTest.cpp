// UpdateStatus: the formats of the four information panes, what a missing or outside cell
// does, that nothing is written before the window was first shown, that the panes keep their
// initial texts through start-up, and that they keep their width whatever they show.
#include "WindowFixture.h"

#include "CCellGrid.h"
#include "DocumentFile.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <climits>
#include <optional>

namespace {
// What the panes show from their creation until the first refresh after the window was shown.
const char* const kInitialTexts[] = { "Ready", "(     0,      0)", "0000000", "000.00%", "PLAIN         " };
}

// Feeds grids to CMainFrame::UpdateStatus and reads the result back with GetPaneText(), where
// panes 1 to 4 hold the cell, generation, density and topology and pane 0 keeps "Ready". Most
// tests pass a local CCellGrid, so the values come from the argument and not from the open
// document. The start-up test instead lets a pointer move cause the refresh of the window's own
// grid. UpdateStatus writes only once the frame has been shown, so the order of show and update
// matters throughout.
class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void outsideCellKeepsTheCellPane();
    void unknownTopologyKeepsItsPane();
    void nothingBeforeTheFirstShow();
    void startUpShowsTheInitialTexts_data();
    void startUpShowsTheInitialTexts();
    void panesKeepTheirPlaceAndShowWhole();
};

// Values must follow the order of the columns and match their types exactly, hence the qint64()
// and int() casts. The rows together name all eight topologies the panes can show.
void StatusBarTest::formats_data()
{
    QTest::addColumn<double>("density");
    QTest::addColumn<qint64>("generation");
    QTest::addColumn<int>("topology");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<QString>("generationText");
    QTest::addColumn<QString>("densityText");
    QTest::addColumn<QString>("topologyText");

    // Fixes the padding: five columns for each coordinate, nine for the generation, and seven
    // characters for the density with its percent sign. Zero density therefore begins with a
    // space, " 0.000%".
    QTest::newRow("half") << 0.5 << qint64(0) << int(Plain) << QPoint(0, 0) << "(    0,     0)"
                          << "        0"
                          << "50.000%"
                          << "Plain";
    QTest::newRow("three eighths") << 0.375 << qint64(1) << int(PillerLR) << QPoint(3, 7) << "(    3,     7)"
                                   << "        1"
                                   << "37.500%"
                                   << "Piller(LR)";
    // The density outgrows its usual seven characters here: "100.000%" has eight. (63, 63) is the
    // last cell of a 64 x 64 grid.
    QTest::newRow("full") << 1.0 << qint64(1234567) << int(PillerUD) << QPoint(63, 63) << "(   63,    63)"
                          << "  1234567"
                          << "100.000%"
                          << "Piller(UD)";
    QTest::newRow("empty") << 0.0 << qint64(99) << int(Torus) << QPoint(10, 2) << "(   10,     2)"
                           << "       99"
                           << " 0.000%"
                           << "Torus";
    // 0.123456 is 12.3456 percent, which rounding would turn into 12.346. The pane has to cut it
    // to 12.345.
    QTest::newRow("thousandths truncate")
        << 0.123456 << qint64(7) << int(MobiusLR) << QPoint(1, 1) << "(    1,     1)"
        << "        7"
        << "12.345%"
        << "Mobius(LR)";
    // 5000000000 is above 4294967295, so a 32-bit conversion on the way would change it. With ten
    // digits it is also wider than the nine columns, and the text must grow instead of losing a
    // digit.
    QTest::newRow("past 32 bits") << 0.0 << qint64(5000000000) << int(Torus) << QPoint(0, 0)
                                  << "(    0,     0)"
                                  << "5000000000"
                                  << " 0.000%"
                                  << "Torus";
    QTest::newRow("mobius ud") << 0.0 << qint64(0) << int(MobiusUD) << QPoint(0, 1) << "(    0,     1)"
                               << "        0"
                               << " 0.000%"
                               << "Mobius(UD)";
    QTest::newRow("klein lr") << 0.0 << qint64(0) << int(KleinLR) << QPoint(0, 1) << "(    0,     1)"
                              << "        0"
                              << " 0.000%"
                              << "Klein(LR)";
    QTest::newRow("klein ud") << 0.0 << qint64(0) << int(KleinUD) << QPoint(0, 1) << "(    0,     1)"
                              << "        0"
                              << " 0.000%"
                              << "Klein(UD)";
}

void StatusBarTest::formats()
{
    QFETCH(double, density);
    QFETCH(qint64, generation);
    QFETCH(int, topology);
    QFETCH(QPoint, cell);
    AppWindow w;
    QVERIFY(w.started);
    CCellGrid grid;
    grid.m_density = density;
    grid.m_generation = generation;
    grid.m_topology = static_cast<Topology>(topology);
    w.Frame()->UpdateStatus(cell, &grid);
    // QTEST compares with the column of that name in the current row, so a renamed column has to
    // be renamed here too.
    QTEST(w.Frame()->GetPaneText(1), "cellText");
    QTEST(w.Frame()->GetPaneText(2), "generationText");
    QTEST(w.Frame()->GetPaneText(3), "densityText");
    QTEST(w.Frame()->GetPaneText(4), "topologyText");
    QCOMPARE(w.Frame()->GetPaneText(0), QStringLiteral("Ready"));
}

void StatusBarTest::outsideCellKeepsTheCellPane()
{
    AppWindow w;
    QVERIFY(w.started);
    CCellGrid grid; // 64 x 64
    // Writes a known cell first, so that a pane left alone can be told from one that was
    // rewritten.
    w.Frame()->UpdateStatus(QPoint(5, 6), &grid);
    grid.m_generation = 42;
    // One step past each of the four edges: valid coordinates run from 0 to 63, so 64 and -1 are
    // the nearest ones outside.
    for (QPoint outside : { QPoint(64, 0), QPoint(0, 64), QPoint(-1, 3), QPoint(3, -1) }) {
        w.Frame()->UpdateStatus(outside, &grid);
        QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(    5,     6)"));
        // The rest of the refresh goes on.
        QCOMPARE(w.Frame()->GetPaneText(2), QStringLiteral("       42"));
    }
    // Without a grid nothing at all changes.
    grid.m_generation = 43;
    // The generation is now 43 but the grid is not passed, so pane 2 must still read 42. A valid
    // cell does not help either: without a grid, even the cell pane stays.
    w.Frame()->UpdateStatus(QPoint(1, 1), nullptr);
    w.Frame()->UpdateStatus(std::nullopt, nullptr);
    QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(    5,     6)"));
    QCOMPARE(w.Frame()->GetPaneText(2), QStringLiteral("       42"));
}

void StatusBarTest::unknownTopologyKeepsItsPane()
{
    AppWindow w;
    QVERIFY(w.started);
    CCellGrid grid;
    grid.m_topology = Torus;
    w.Frame()->UpdateStatus(std::nullopt, &grid);
    // 8 is meant to match none of the eight topologies in formats_data. Torus was written first,
    // so the pane has a recognisable text to keep.
    grid.m_topology = static_cast<Topology>(8);
    w.Frame()->UpdateStatus(std::nullopt, &grid);
    QCOMPARE(w.Frame()->GetPaneText(4), QStringLiteral("Torus"));
}

void StatusBarTest::nothingBeforeTheFirstShow()
{
    // Built directly and not through AppWindow, which has already shown its frame by the time a
    // test gets it.
    CMainFrame frame;
    QVERIFY(frame.LoadFrame());
    QVERIFY(!frame.m_bShown);
    CCellGrid grid;
    grid.m_generation = 5;
    grid.m_density = 0.5;
    // Would give "(    1,     2)", "        5" and "50.000%" if it were let through, all different
    // from the initial texts.
    frame.UpdateStatus(QPoint(1, 2), &grid);
    for (int i = 0; i < CMainFrame::kPaneCount; ++i)
        QCOMPARE(frame.GetPaneText(i), QString::fromLatin1(kInitialTexts[i]));

    frame.show();
    QVERIFY(frame.m_bShown);
    frame.hide();
    QVERIFY(frame.m_bShown); // never returns to false
    // The frame is hidden now, yet the panes are written: what counts is that it was shown once,
    // not that it is visible.
    frame.UpdateStatus(QPoint(1, 2), &grid);
    QCOMPARE(frame.GetPaneText(1), QStringLiteral("(    1,     2)"));
    QCOMPARE(frame.GetPaneText(3), QStringLiteral("50.000%"));
}

void StatusBarTest::startUpShowsTheInitialTexts_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("generationText");
    QTest::addColumn<QString>("topologyText");
    QTest::newRow("new document") << false << "        0"
                                  << "Plain";
    QTest::newRow("file on the command line") << true << "       77"
                                              << "Torus";
}

void StatusBarTest::startUpShowsTheInitialTexts()
{
    QFETCH(bool, withFile);
    // Declared before the window, so the directory and the file in it are removed only after the
    // window is gone.
    QTemporaryDir dir;
    QStringList args;
    if (withFile) {
        const QString path = dir.filePath(QStringLiteral("torus.tsl"));
        CCellGrid grid;
        grid.m_topology = Torus;
        grid.m_generation = 77;
        SaveDocument(QFile::encodeName(path).toStdString(), grid);
        args << path;
    }
    AppWindow w(args);
    QVERIFY(w.started);
    // Shown, laid out and idle: every start-up refresh came before the first show.
    QCoreApplication::processEvents();
    // Holds for the file too, though its grid has generation 77 and Torus. The initial texts
    // differ in form from a refresh of an empty grid, "0000000" against "        0" and "PLAIN"
    // against "Plain", so an early refresh would be noticed.
    for (int i = 0; i < CMainFrame::kPaneCount; ++i)
        QCOMPARE(w.Frame()->GetPaneText(i), QString::fromLatin1(kInitialTexts[i]));

    // The first refresh afterwards shows the grid.
    w.Move(QPoint(3 * 8 + 1, 2 * 8 + 1));
    // The pointer moved to pixel (25, 17). At 8 pixels a cell, 25 / 8 gives column 3 and 17 / 8
    // gives row 2.
    QCOMPARE(w.Frame()->GetPaneText(1), QStringLiteral("(    3,     2)"));
    QTEST(w.Frame()->GetPaneText(2), "generationText");
    QCOMPARE(w.Frame()->GetPaneText(3), QStringLiteral(" 0.000%"));
    QTEST(w.Frame()->GetPaneText(4), "topologyText");
}

void StatusBarTest::panesKeepTheirPlaceAndShowWhole()
{
    AppWindow w;
    QVERIFY(w.started);
    QLabel* panes[CMainFrame::kPaneCount];
    for (int i = 0; i < CMainFrame::kPaneCount; ++i) {
        // The labels are found by object name, "Pane0" to "Pane4", so renaming them in the frame
        // breaks this lookup.
        panes[i] = w.Frame()->findChild<QLabel*>(QStringLiteral("Pane%1").arg(i));
        QVERIFY(panes[i]);
    }
    QRect places[CMainFrame::kPaneCount];
    for (int i = 0; i < CMainFrame::kPaneCount; ++i)
        places[i] = panes[i]->geometry();

    // From the shortest texts to the longest ones each pane can show, and back.
    CCellGrid wide;
    // As wide as allowed, so that five-digit columns are real cells, and as low as allowed to keep
    // the grid small. A cell outside it would leave the cell pane unchanged and test nothing.
    wide.Resize(CCellGrid::kMaxSize, CCellGrid::kMinSize);
    // INT_MIN and 99999999999 both take eleven characters, more than the usual nine columns, and
    // 0.888888 gives "88.888%". The last state returns to short texts, to show that the panes do
    // not shrink again.
    const struct {
        QPoint cell;
        std::int64_t generation;
        double density;
        Topology topology;
    } states[] = {
        { QPoint(1, 1), 0, 0.0, Plain },
        { QPoint(CCellGrid::kMaxSize - 1, CCellGrid::kMinSize - 1), INT_MAX, 1.0, MobiusLR },
        { QPoint(22222, 11), INT_MIN, 0.888888, KleinUD },
        { QPoint(22222, 11), 99999999999, 0.5, KleinUD },
        { QPoint(1, 1), 1, 0.0, Torus },
    };
    for (const auto& state : states) {
        wide.m_generation = state.generation;
        wide.m_density = state.density;
        wide.m_topology = state.topology;
        w.Frame()->UpdateStatus(state.cell, &wide);
        // A label asks for a new layout through a posted event. Without handling it here, the
        // geometry would still be the old one and the comparison would prove nothing.
        QCoreApplication::processEvents(); // the status bar's layout runs
        for (int i = 0; i < CMainFrame::kPaneCount; ++i) {
            QCOMPARE(panes[i]->geometry(), places[i]);
            // Pane 0 is left out because UpdateStatus does not write it; only its place is
            // checked.
            if (i > 0) {
                // Measured in the pane's own font and compared with the area inside its frame, so
                // a text that would be cut off at the edge fails.
                const int textWidth = panes[i]->fontMetrics().horizontalAdvance(panes[i]->text());
                QVERIFY2(panes[i]->contentsRect().width() >= textWidth, qPrintable(panes[i]->text()));
            }
        }
    }
}

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"
