// Run insight through the real window: the population graph fed by runs and Go To, Stop When
// Settled, Go To Generation (its field, Cancel at a whole generation, the jump of a settled
// pattern), the run keys and the speed control, the Pop and density panes after an open and
// edits, and Identify's dialog.
#include "../ui/WindowFixture.h"
#include "DialogTestSupport.h"

#include "CIdentifyDlg.h"
#include "CPopulationGraph.h"
#include "CommandIds.h"
#include "GridFile.h"

#include <QMouseEvent>

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

void PlaceRows(CCellGrid& grid, int x, int y, const std::vector<const char*>& rows)
{
    for (int j = 0; j < int(rows.size()); ++j)
        for (int i = 0; rows[j][i]; ++i)
            if (rows[j][i] == 'O')
                grid.SetCell(x + i, y + j, Newborn);
}

const std::vector<const char*> kGlider = { ".O.", "..O", "OOO" };
const std::vector<const char*> kRPentomino = { ".OO", "OO.", ".O." };

// Runs `drive` on the modal dialog that the next command opens, also after work on the worker.
void WhenDialogOpens(std::function<void(CDialogBase&)> drive)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, drive] {
        auto* dialog = qobject_cast<CDialogBase*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        drive(*dialog);
    });
    poll->start(5);
}

// Answers the Go To dialog with `text` and OK.
void AnswerGoTo(const QString& text)
{
    WhenDialogOpens([text](CDialogBase& dialog) {
        QCOMPARE(dialog.TemplateId(), int(IDD_GOTO_GENERATION));
        dialog.SetDlgItemText(IDC_GOTO_GENERATION, text);
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
    });
}

} // namespace

class RunInsightTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void graphFillsWhileRunningAndAfterGoTo();
    void graphThinsALongRunAndHovers();
    void stopWhenSettledStopsABlinkerField();
    void stopWhenSettledAtTheFastestSpeeds();
    void watchedRunComputesOnlyTheChangingTiles();
    void goToFieldNamesTheAllowedRange_data();
    void goToFieldNamesTheAllowedRange();
    void goToCancelLeavesAGenerationReached();
    void goToJumpsASettledPattern();
    void runKeysAndSpeedControl();
    void popAndDensityPanesFollowEveryChange();
    void identifyNamesAGlider();
    void identifyTakesTheSelection();

private:
    void Trigger(int id) { m_frame->GetAction(id)->trigger(); }
    CCellGrid& Grid() const { return *m_view->m_pGrid; }
    void Key(int key) { QTest::keyClick(m_frame, Qt::Key(key)); }

    std::unique_ptr<AppWindow> m_window;
    CMainFrame* m_frame = nullptr;
    CTessarel4View* m_view = nullptr;
};

void RunInsightTest::init()
{
    m_window = std::make_unique<AppWindow>();
    QVERIFY(m_window->started);
    m_frame = m_window->Frame();
    m_view = m_window->View();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame));
}

void RunInsightTest::cleanup()
{
    m_frame = nullptr;
    m_view = nullptr;
    m_window.reset();
}

void RunInsightTest::graphFillsWhileRunningAndAfterGoTo()
{
    QDockWidget* dock = m_frame->GetGraphDock();
    QVERIFY(dock->isHidden()); // off by default
    QVERIFY(!m_frame->GetAction(ID_VIEW_POPULATION_GRAPH)->isChecked());
    Trigger(ID_VIEW_POPULATION_GRAPH);
    QVERIFY(dock->isVisible());
    QVERIFY(m_frame->GetAction(ID_VIEW_POPULATION_GRAPH)->isChecked());

    PlaceRows(Grid(), 30, 30, kRPentomino);
    m_view->GridChanged();
    m_view->SetSpeedLevel(4); // 50 ms, one generation a tick
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(Grid().m_generation >= 8, 5000);
    Trigger(ID_EVOLUTION_INFINITY);
    const std::int64_t ran = Grid().m_generation;

    CPopulationGraph* graph = m_frame->GetGraph();
    graph->Refresh();
    const auto& shown = graph->Shown();
    QCOMPARE(std::int64_t(shown.size()), ran);
    QCOMPARE(shown.front().firstGeneration, 1);
    QCOMPARE(shown.back().lastGeneration, ran);
    // The R-pentomino's first step: six cells, two born and one dead.
    QCOMPARE(shown.front().population.last, 6);
    QCOMPARE(shown.front().births.last, 2);
    QCOMPARE(shown.front().deaths.last, 1);
    QCOMPARE(shown.back().population.last, m_view->Population());

    AnswerGoTo(QStringLiteral("+200"));
    Trigger(ID_EVOLUTION_GOTO);
    QCOMPARE(Grid().m_generation, ran + 200);
    graph->Refresh();
    QCOMPARE(graph->Shown().back().lastGeneration, ran + 200);
    QCOMPARE(graph->Shown().back().population.last, m_view->Population());
    QCOMPARE(m_frame->GetPaneText(CMainFrame::kPopulationPane),
        QStringLiteral("Pop %1").arg(m_view->Population()));

    // Closing the dock is the same as the menu item.
    dock->close();
    QVERIFY(!m_view->m_bGraphShown);
    QVERIFY(!m_frame->GetAction(ID_VIEW_POPULATION_GRAPH)->isChecked());
}

void RunInsightTest::graphThinsALongRunAndHovers()
{
    Trigger(ID_VIEW_POPULATION_GRAPH);
    // A glider on a 256 x 256 torus comes back after 1024 generations, past the settlement
    // watch's period: every generation is stepped and sampled.
    Grid().Resize(256, 256);
    Grid().m_topology = Torus;
    PlaceRows(Grid(), 30, 30, kGlider);
    m_view->GridChanged();
    // Longer than the series holds one a bucket: thinned, its first and last generation kept.
    AnswerGoTo(QStringLiteral("10000"));
    Trigger(ID_EVOLUTION_GOTO);
    QCOMPARE(Grid().m_generation, 10000);
    CPopulationGraph* graph = m_frame->GetGraph();
    graph->Refresh();
    const auto& shown = graph->Shown();
    QVERIFY(shown.size() <= CPopulationSeries::kDefaultCapacity);
    QCOMPARE(shown.front().firstGeneration, 1);
    QVERIFY(shown.front().samples > 1);
    QCOMPARE(shown.back().lastGeneration, 10000);
    QCOMPARE(shown.front().population.min, 5);
    QCOMPARE(shown.front().population.max, 5);

    graph->resize(400, 200);
    // Scrolling: the latest buckets, one a pixel, up to the last generation.
    const auto [begin, end] = graph->VisibleBuckets();
    QVERIFY(begin > 0);
    QCOMPARE(end, shown.size());
    QVERIFY(int(end - begin) <= graph->width());
    QString right;
    for (int x = graph->width(); right.isEmpty() && x > 0; --x)
        right = graph->HoverText(x);
    QVERIFY2(right.contains(QStringLiteral("-10000:")), qPrintable(right));
    graph->SetWholeRun(true);
    QCOMPARE(graph->VisibleBuckets().first, std::size_t(0));
    // The first point from the left that shows anything shows the start of the run.
    QString left;
    for (int x = 0; left.isEmpty() && x < graph->width(); ++x)
        left = graph->HoverText(x);
    QVERIFY2(left.startsWith(QStringLiteral("Generations 1-")), qPrintable(left));
    QVERIFY2(left.contains(QStringLiteral("population ")) && left.contains(QStringLiteral("births "))
            && left.contains(QStringLiteral("deaths ")),
        qPrintable(left));
    QCOMPARE(graph->HoverText(-5), QString());
    // The log scale changes the drawing, not the data.
    const QImage linear = graph->grab().toImage();
    graph->SetLogScale(true);
    QVERIFY(graph->grab().toImage() != linear);
    QCOMPARE(graph->Shown().size(), shown.size());
}

void RunInsightTest::stopWhenSettledStopsABlinkerField()
{
    QVERIFY(m_frame->GetAction(ID_EVOLUTION_STOPSETTLED)->isChecked()); // on by default
    // A field of blinkers, one of them a generation ahead.
    for (int i = 0; i < 5; ++i)
        PlaceRows(Grid(), 4 + 10 * i, 10, { "OOO" });
    PlaceRows(Grid(), 30, 40, { "O", "O", "O" });
    Grid().SetGeneration(1430);
    m_view->GridChanged();
    m_view->SetSpeedLevel(4);
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->m_bRunning, 5000);
    QCOMPARE(m_frame->GetPaneText(0), QStringLiteral("Periodic with period 2 from generation 1430"));
    QCOMPARE(Grid().m_generation, 1434); // confirmed one period after the repeat
    QVERIFY(!m_frame->GetAction(ID_EVOLUTION_INFINITY)->isChecked());

    // Turned off, the same field runs on.
    Trigger(ID_EVOLUTION_STOPSETTLED);
    QVERIFY(!m_frame->GetAction(ID_EVOLUTION_STOPSETTLED)->isChecked());
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(Grid().m_generation >= 1444, 5000);
    QVERIFY(m_view->m_bRunning);
    Trigger(ID_EVOLUTION_INFINITY);

    // An edit starts the watch over: a new block is still from the generation after it.
    Trigger(ID_EVOLUTION_STOPSETTLED);
    m_view->WaitForWork();
    PlaceRows(Grid(), 50, 50, { "OO", "OO" });
    m_view->GridChanged();
    const std::int64_t edited = Grid().m_generation;
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->m_bRunning, 5000);
    QCOMPARE(
        m_frame->GetPaneText(0), QStringLiteral("Periodic with period 2 from generation %1").arg(edited));
}

void RunInsightTest::stopWhenSettledAtTheFastestSpeeds()
{
    // 100 x 1024 generations a tick: the tick watches only its last 2002 generations, and still
    // stops the run after its first tick, the grid at a whole tick.
    PlaceRows(Grid(), 20, 20, { "OOO" });
    m_view->GridChanged();
    m_view->m_nSkip = 100;
    m_view->SetSpeedLevel(CTessarel4View::kSpeedLevels - 1);
    QCOMPARE(m_view->TickSteps(), 102400);
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->m_bRunning, 10000);
    m_view->WaitForWork();
    QCOMPARE(Grid().m_generation, 102400);
    QCOMPARE(m_frame->GetPaneText(0), QStringLiteral("Periodic with period 2 from generation 100398"));
    QCOMPARE(m_view->Population(), 3);
}

// A watched run (Stop When Settled, the graph) of a glider in a large grid steps only the tiles
// around the glider, and its counts stay exact.
void RunInsightTest::watchedRunComputesOnlyTheChangingTiles()
{
    Trigger(ID_VIEW_POPULATION_GRAPH);
    Grid().Resize(2048, 2048);
    PlaceRows(Grid(), 1000, 1000, kGlider);
    m_view->GridChanged();
    m_view->SetSpeedLevel(4);
    Trigger(ID_EVOLUTION_INFINITY);
    QTRY_VERIFY_WITH_TIMEOUT(Grid().m_generation >= 12, 10000);
    Trigger(ID_EVOLUTION_INFINITY);
    m_view->WaitForWork();
    const CTileActivity& tiles = Grid().Activity();
    QVERIFY2(tiles.ComputedTiles() >= 1 && tiles.ComputedTiles() <= 4 && tiles.NextTiles() <= 4,
        qPrintable(QStringLiteral("%1 %2").arg(tiles.ComputedTiles()).arg(tiles.NextTiles())));
    QCOMPARE(m_view->Population(), 5);
    CPopulationGraph* graph = m_frame->GetGraph();
    graph->Refresh();
    QCOMPARE(graph->Shown().back().lastGeneration, Grid().m_generation);
    QCOMPARE(graph->Shown().back().population.last, 5);
    QCOMPARE(graph->Shown().back().births.last, 2);
    QCOMPARE(graph->Shown().back().deaths.last, 2);
}

void RunInsightTest::goToFieldNamesTheAllowedRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("before the current generation") << "99";
    QTest::newRow("not a number") << "soon";
    QTest::newRow("negative") << "-5";
    QTest::newRow("relative past the count") << "+9223372036854775800";
    QTest::newRow("past 64 bits") << "9223372036854775808";
    QTest::newRow("empty") << "";
}

void RunInsightTest::goToFieldNamesTheAllowedRange()
{
    QFETCH(QString, text);
    MessageCapture boxes;
    Grid().SetGeneration(100);
    bool bStayedOpen = false;
    bool bFocusKept = false;
    WhenDialogOpens([&](CDialogBase& dialog) {
        dialog.SetDlgItemText(IDC_GOTO_GENERATION, text);
        qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK))->click();
        bStayedOpen = dialog.isVisible();
        bFocusKept = dialog.focusWidget() == dialog.GetDlgItem(IDC_GOTO_GENERATION);
        dialog.reject();
    });
    Trigger(ID_EVOLUTION_GOTO);
    QVERIFY(bStayedOpen);
    QVERIFY(bFocusKept);
    QCOMPARE(boxes.texts,
        QStringList {
            QStringLiteral("Please enter a generation between 100 and 9223372036854775807, or +N with N "
                           "between 0 and 9223372036854775707.") });
    QCOMPARE(Grid().m_generation, 100);
}

void RunInsightTest::goToCancelLeavesAGenerationReached()
{
    Grid().Resize(2048, 2048);
    Grid().m_topology = Torus;
    Grid().FillRandom(30);
    m_view->GridChanged();
    m_view->OnInitialUpdate();
    const auto start = Grid().Clone();

    QString label;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog* progress = m_view->m_worker.GetProgressDialog();
        if (progress && m_view->m_worker.Done() > 0 && progress->labelText().contains(QStringLiteral("/s"))) {
            label = progress->labelText();
            progress->cancel();
        }
    });
    watcher.start(20);
    AnswerGoTo(QStringLiteral("+1000000"));
    Trigger(ID_EVOLUTION_GOTO);
    watcher.stop();

    QVERIFY2(label.contains(QStringLiteral("Going to generation 1000000")), qPrintable(label));
    QVERIFY2(label.contains(QStringLiteral("generations/s")) && label.contains(QStringLiteral("left")),
        qPrintable(label));
    const std::int64_t reached = Grid().m_generation;
    QVERIFY(reached > 0 && reached < 1000000);
    start->Evolve(reached);
    QVERIFY(Cells(Grid()) == Cells(*start));
    QCOMPARE(m_frame->GetPaneText(2), QString::asprintf("%9lld", static_cast<long long>(reached)));
}

void RunInsightTest::goToJumpsASettledPattern()
{
    // Blinkers and blocks: settled from the start, so a million generations are a few cycles.
    Grid().Resize(512, 512);
    for (int i = 0; i < 20; ++i) {
        PlaceRows(Grid(), 10 + 24 * i, 40, { "OOO" });
        PlaceRows(Grid(), 10 + 24 * i, 200, { "OO", "OO" });
    }
    m_view->GridChanged();
    const auto start = Grid().Clone();
    const std::int64_t population = m_view->Population();
    AnswerGoTo(QStringLiteral("1000001"));
    Trigger(ID_EVOLUTION_GOTO);
    QCOMPARE(Grid().m_generation, 1000001);
    start->Evolve(1);
    QVERIFY(Cells(Grid()) == Cells(*start)); // an odd generation: the blinkers turned
    QCOMPARE(m_view->Population(), population);
    QCOMPARE(m_frame->GetPaneText(2), QStringLiteral("  1000001"));
}

void RunInsightTest::runKeysAndSpeedControl()
{
    PlaceRows(Grid(), 20, 20, kGlider);
    m_view->GridChanged();
    m_view->m_nSkip = 7;
    Key(Qt::Key_Space);
    QCOMPARE(Grid().m_generation, 1);
    Key(Qt::Key_Tab);
    QCOMPARE(Grid().m_generation, 8);

    QComboBox* speed = m_frame->GetSpeedControl();
    QCOMPARE(speed->currentIndex(), 2); // 500 ms, as the view starts
    QCOMPARE(speed->currentText(), QStringLiteral("500 ms"));
    Key(Qt::Key_Return);
    QVERIFY(m_view->m_bRunning);
    QCOMPARE(m_view->GetTimerInterval(1), 500);
    // While running: faster through the Play Speeds, then more generations per tick.
    QVERIFY(speed->isEnabled());
    Key(Qt::Key_Plus);
    QCOMPARE(m_view->GetTimerInterval(1), 100);
    Key(Qt::Key_Plus);
    QCOMPARE(m_view->GetTimerInterval(1), 50);
    QCOMPARE(m_view->TickSteps(), 7);
    Key(Qt::Key_Plus);
    QCOMPARE(m_view->GetTimerInterval(1), 50);
    QCOMPARE(m_view->TickSteps(), 14);
    QCOMPARE(speed->currentText(), QStringLiteral("50 ms x2"));
    for (int i = 0; i < 20; ++i)
        Key(Qt::Key_Plus);
    QCOMPARE(speed->currentIndex(), CTessarel4View::kSpeedLevels - 1);
    QCOMPARE(m_view->TickSteps(), 7 * 1024);
    Key(Qt::Key_Minus);
    QCOMPARE(m_view->TickSteps(), 7 * 512);
    // As the keyboard sends them: '+' with Shift on most layouts, and the keypad's keys.
    QTest::keyClick(m_frame, Qt::Key_Plus, Qt::ShiftModifier);
    QCOMPARE(m_view->TickSteps(), 7 * 1024);
    QTest::keyClick(m_frame, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(m_view->TickSteps(), 7 * 512);
    QTest::keyClick(m_frame, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(m_view->TickSteps(), 7 * 1024);
    Key(Qt::Key_Minus);
    // The toolbar control sets the speed while the grid runs, and the Property dialog's speed
    // follows.
    speed->setCurrentIndex(0);
    QCOMPARE(m_view->GetTimerInterval(1), 4000);
    QCOMPARE(m_view->m_nSpeed, 4);
    QCOMPARE(m_view->TickSteps(), 7);
    Key(Qt::Key_Minus);
    QCOMPARE(m_view->m_nSpeed, 4); // the slowest stays
    // N on the toolbar, while running too.
    QSpinBox* skip = m_frame->GetSkipControl();
    QCOMPARE(skip->value(), 7);
    QVERIFY(skip->isEnabled());
    skip->setValue(30);
    QCOMPARE(m_view->m_nSkip, 30);
    QCOMPARE(m_view->TickSteps(), 30);
    // Space and Tab wait while running; Return stops.
    const std::int64_t generation = Grid().m_generation;
    Key(Qt::Key_Space);
    QCOMPARE(Grid().m_generation, generation);
    Key(Qt::Key_Return);
    QVERIFY(!m_view->m_bRunning);
    QVERIFY(!m_view->IsTimerRunning(1));
}

void RunInsightTest::popAndDensityPanesFollowEveryChange()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("soup.tsl"));
    CCellGrid soup;
    soup.Resize(200, 200);
    soup.FillRandom(30);
    soup.m_density = 1.0; // whatever the last step said is not what the grid holds
    SaveGridFile(QFile::encodeName(path).toStdString(), soup);
    const std::int64_t live = TakeCensus(soup).Population();

    // The window had run a full grid before.
    Grid().m_density = 1.0;
    QVERIFY(m_window->app->OpenDocumentFile(path));
    const QString density = m_frame->GetPaneText(3);
    QVERIFY2(density.startsWith(QStringLiteral("29.")) || density.startsWith(QStringLiteral("30."))
            || density.startsWith(QStringLiteral("31.")),
        qPrintable(density));
    QCOMPARE(
        density, QString::asprintf("%2d.%03d%%", int(live * 100 / 40000), int(live * 100000 / 40000 % 1000)));
    QCOMPARE(m_frame->GetPaneText(CMainFrame::kPopulationPane), QStringLiteral("Pop %1").arg(live));

    // An edit by the mouse: one more cell at once, in both panes.
    int x = 0;
    while (Grid().GetCell(x, 0) != Empty)
        ++x;
    m_window->Press(Qt::LeftButton, QPoint(x * 8 + 2, 2));
    m_window->Release(Qt::LeftButton, QPoint(x * 8 + 2, 2));
    QCOMPARE(m_frame->GetPaneText(CMainFrame::kPopulationPane), QStringLiteral("Pop %1").arg(live + 1));
    // A wall over a live cell: one fewer live cell, and one fewer cell in the share.
    Trigger(ID_INPUT_WALL);
    m_window->Press(Qt::LeftButton, QPoint(x * 8 + 2, 2));
    m_window->Release(Qt::LeftButton, QPoint(x * 8 + 2, 2));
    QCOMPARE(m_frame->GetPaneText(CMainFrame::kPopulationPane), QStringLiteral("Pop %1").arg(live));
    QCOMPARE(Grid().m_density, double(live) / (40000 - 1));

    // A step, then New.
    Trigger(ID_EVOLUTION_1);
    QCOMPARE(m_frame->GetPaneText(CMainFrame::kPopulationPane),
        QStringLiteral("Pop %1").arg(TakeCensus(Grid()).Population()));
    Trigger(ID_FILE_NEW);
    QCOMPARE(m_frame->GetPaneText(3), QStringLiteral(" 0.000%"));
    QCOMPARE(m_frame->GetPaneText(CMainFrame::kPopulationPane), QStringLiteral("Pop 0"));
}

void RunInsightTest::identifyNamesAGlider()
{
    PlaceRows(Grid(), 10, 10, kGlider);
    m_view->GridChanged();
    QString text;
    bool bPicture = false;
    WhenDialogOpens([&](CDialogBase& dialog) {
        QCOMPARE(dialog.TemplateId(), int(IDD_IDENTIFY));
        if (auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_IDENTIFY_TEXT)))
            text = label->text();
        auto* picture = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_IDENTIFY_PICTURE));
        bPicture = picture && !picture->pixmap().isNull();
        dialog.accept();
    });
    Trigger(ID_EVOLUTION_IDENTIFY);
    QVERIFY2(text.contains(QStringLiteral("identify: spaceship")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("speed: c/4")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("direction: diagonal, south-east")), qPrintable(text));
    QVERIFY(bPicture);
    // The glider in the thumbnail, one pixel a cell, and the grid as it was.
    const QImage thumbnail = CIdentifyDlg::Thumbnail(Grid(), std::nullopt);
    QCOMPARE(thumbnail.size(), QSize(3, 3));
    QCOMPARE(thumbnail.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(thumbnail.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(Grid().m_generation, 0);
}

// With a selection, Identify names what lies inside it: here the blinker, not the glider beside.
void RunInsightTest::identifyTakesTheSelection()
{
    PlaceRows(Grid(), 10, 10, kGlider);
    PlaceRows(Grid(), 40, 20, { "OOO" });
    m_view->GridChanged();
    // Shift + left drag from cell (38, 18) to (44, 22), at the unscrolled view's cell size.
    const int c = m_view->m_nCellSize;
    QWidget* viewport = m_view->viewport();
    const auto send
        = [viewport](QEvent::Type type, QPoint cell, int c, Qt::MouseButton button, Qt::MouseButtons held) {
              const QPointF pos(cell.x() * c + c / 2, cell.y() * c + c / 2);
              QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::ShiftModifier);
              QCoreApplication::sendEvent(viewport, &event);
          };
    send(QEvent::MouseButtonPress, { 38, 18 }, c, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, { 44, 22 }, c, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, { 44, 22 }, c, Qt::LeftButton, Qt::NoButton);
    QString text;
    QSize picture;
    WhenDialogOpens([&](CDialogBase& dialog) {
        if (auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_IDENTIFY_TEXT)))
            text = label->text();
        if (auto* label = qobject_cast<QLabel*>(dialog.GetDlgItem(IDC_IDENTIFY_PICTURE)))
            picture = label->pixmap().size();
        dialog.accept();
    });
    Trigger(ID_EVOLUTION_IDENTIFY);
    QVERIFY2(text.contains(QStringLiteral("identify: oscillator")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("period: 2")), qPrintable(text));
    // The thumbnail shows the blinker alone, not the glider outside the selection: a row of
    // three cells, 42 pixels each (the whole grid's 33 x 11 would get 3).
    QCOMPARE(picture, QSize(3 * 42, 42));
}

QTEST_MAIN(RunInsightTest)
#include "RunInsightTest.moc"
