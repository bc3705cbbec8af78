// The framework layer on its own: command-UI objects on actions, window timers by identifier,
// the command line and the document string.
#include "CCmdUI.h"
#include "CScrollView.h"
#include "CSingleDocTemplate.h"
#include "CWinApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

namespace {
class TimerView : public CScrollView {
public:
    void OnDraw(QPainter&) override { }
    void OnTimer(int nIDEvent) override
    {
        ticks.append(nIDEvent);
        now += tickMs;
        tickMs = 0;
    }
    // The timer's event, as Qt delivers it when it falls due.
    void Deliver(int nIDEvent)
    {
        QTimerEvent event(QtTimerId(nIDEvent));
        QCoreApplication::sendEvent(this, &event);
    }
    QList<int> ticks;
    qint64 now = 1000; // the fake clock, in ms
    qint64 tickMs = 0; // how long the next tick takes on it
};
}

class FrameworkLayerTest : public QObject {
    Q_OBJECT
private slots:
    void cmdUIEnablesAndChecksMenuItemAndButton();
    void timersTickByIdentifier();
    void slowTicksDoNotPileUp();
    void commandLine_data();
    void commandLine();
    void docStringParts();
};

void FrameworkLayerTest::cmdUIEnablesAndChecksMenuItemAndButton()
{
    QToolBar bar;
    QAction action(QStringLiteral("&Life"));
    bar.addAction(&action);
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&action));
    QVERIFY(button);

    CCmdUI ui(32773, &action);
    ui.SetCheck(0); // an unchecked state does not make a plain action checkable
    QVERIFY(!action.isCheckable());
    ui.SetCheck(1);
    QVERIFY(action.isChecked());
    QVERIFY(button->isChecked());
    ui.Enable(false);
    QVERIFY(!action.isEnabled());
    QVERIFY(!button->isEnabled());
    ui.SetCheck(0);
    ui.Enable(true);
    QVERIFY(!action.isChecked() && !button->isChecked());
    QVERIFY(button->isEnabled());
    // Once unchecked it is a plain item again: no empty check box, a plain button.
    QVERIFY(!action.isCheckable());
    QVERIFY(!button->isCheckable());

    CCmdUI none(1, nullptr); // no item: nothing to do, nothing breaks
    none.Enable(false);
    none.SetCheck(1);
}

void FrameworkLayerTest::timersTickByIdentifier()
{
    TimerView view;
    view.SetTimer(1, 500);
    view.SetTimer(1, 20); // the same identifier replaces the timer
    QVERIFY(view.IsTimerRunning(1));
    QCOMPARE(view.GetTimerInterval(1), 20);
    QTRY_VERIFY_WITH_TIMEOUT(view.ticks.size() >= 3, 2000);
    QVERIFY(view.ticks.count(1) == view.ticks.size());

    view.KillTimer(1);
    QVERIFY(!view.IsTimerRunning(1));
    QCOMPARE(view.GetTimerInterval(1), 0);
    const qsizetype seen = view.ticks.size();
    QTest::qWait(100);
    QCOMPARE(view.ticks.size(), seen);
    view.KillTimer(1); // killing a stopped timer is harmless
}

void FrameworkLayerTest::slowTicksDoNotPileUp()
{
    TimerView view;
    view.SetTimerClock([&view] { return view.now; });
    view.SetTimer(1, 30);
    view.tickMs = 300; // ten intervals
    view.Deliver(1);
    QCOMPARE(view.ticks.size(), 1);
    // The ticks that fell due meanwhile arrive together: they come as one, not as a burst.
    for (int i = 0; i < 10; ++i)
        view.Deliver(1);
    QCOMPARE(view.ticks.size(), 2);
    // Then the regular pace again.
    view.now += 30;
    view.Deliver(1);
    QCOMPARE(view.ticks.size(), 3);
    view.now += 10;
    view.Deliver(1);
    QCOMPARE(view.ticks.size(), 3);
}

void FrameworkLayerTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList { "tessarel" } << false << QString();
    QTest::newRow("a file") << QStringList { "tessarel", "/tmp/a b.tsl" } << true << "/tmp/a b.tsl";
    QTest::newRow("options skipped") << QStringList { "tessarel", "--verbose", "g.tsl", "h.tsl" } << true
                                     << "g.tsl";
    QTest::newRow("only options") << QStringList { "tessarel", "-x" } << false << QString();
}

void FrameworkLayerTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, open);
    QFETCH(QString, file);
    CCommandLineInfo info;
    CWinApp::ParseCommandLine(info, arguments);
    QCOMPARE(info.m_nShellCommand == CCommandLineInfo::FileOpen, open);
    QCOMPARE(info.m_strFileName, file);
}

void FrameworkLayerTest::docStringParts()
{
    CSingleDocTemplate tmpl(QStringLiteral(
        "Tessarel4\n\nTessarel4\nTessarel Files (*.tsl)\n.tsl\nTessarel.Document\nTessarel4 Document"));
    QCOMPARE(tmpl.GetDocString(CSingleDocTemplate::windowTitle), QStringLiteral("Tessarel4"));
    QCOMPARE(tmpl.GetDocString(CSingleDocTemplate::docName), QString());
    QCOMPARE(tmpl.GetDocString(CSingleDocTemplate::filterName), QStringLiteral("Tessarel Files (*.tsl)"));
    QCOMPARE(tmpl.GetDocString(CSingleDocTemplate::filterExt), QStringLiteral(".tsl"));
    QCOMPARE(tmpl.GetDocString(CSingleDocTemplate::regFileTypeId), QStringLiteral("Tessarel.Document"));
    QCOMPARE(tmpl.GetDocString(CSingleDocTemplate::regFileTypeName), QStringLiteral("Tessarel4 Document"));
}

QTEST_MAIN(FrameworkLayerTest)
#include "FrameworkLayerTest.moc"
