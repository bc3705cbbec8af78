// Starts the real program's window for a test: the application object, its start-up with a
// command line, and access to the frame and the view. Message boxes, questions and file dialogs
// are answered by the test instead of blocking; a question (save a modified document?) is
// answered with `answer`, Discard unless the test says otherwise.
#pragma once

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CDocument.h"
#include "CFileDialog.h"
#include "CMainFrame.h"
#include "CTessarel4App.h"
#include "CTessarel4View.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

#include <memory>

class AppWindow {
public:
    // Starts with `args` after the program name; `started` tells whether start-up succeeded.
    explicit AppWindow(const QStringList& args = {})
    {
        SetMessageBoxHandler([this](const QString& text) { messages.append(text); });
        SetQuestionHandler([this](const QString& text) {
            questions.append(text);
            return answer;
        });
        app = std::make_unique<CTessarel4App>(QStringList { QStringLiteral("tessarel") } + args);
        started = app->InitInstance();
        if (started) {
            Frame()->resize(800, 600);
            (void)QTest::qWaitForWindowExposed(Frame());
        }
    }
    ~AppWindow()
    {
        app.reset();
        SetMessageBoxHandler({});
        SetQuestionHandler({});
        CFileDialog::SetHandler({});
        CFileDialog::SetFilterHandler({});
    }

    CMainFrame* Frame() const { return qobject_cast<CMainFrame*>(app->m_pMainWnd); }
    CTessarel4View* View() const { return Frame()->GetView(); }
    CCellGrid* Grid() const { return View()->GetGrid(); }
    QWidget* Viewport() const { return View()->viewport(); }

    // Mouse messages as the window system sends them to the view's client area.
    // Positions may carry fractions, as on scaled screens.
    void Press(Qt::MouseButton button, QPointF pos, Qt::MouseButtons held = {})
    {
        Send(QEvent::MouseButtonPress, pos, button, held | button);
    }
    void Release(Qt::MouseButton button, QPointF pos, Qt::MouseButtons held = {})
    {
        Send(QEvent::MouseButtonRelease, pos, button, held);
    }
    void Move(QPointF pos, Qt::MouseButtons held = {}) { Send(QEvent::MouseMove, pos, Qt::NoButton, held); }

    // The view's client area as the user sees it.
    QImage Grab() const { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<CTessarel4App> app;
    bool started = false;
    QStringList messages;
    QStringList questions;
    int answer = IDNO_RESULT;

private:
    void Send(QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, Viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(Viewport(), &event);
    }
};
