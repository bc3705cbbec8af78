#include "AfxMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

QuestionHandler& Questions()
{
    static QuestionHandler handler;
    return handler;
}
}

int AfxMessageBox(const QString& text)
{
    if (Handler()) {
        Handler()(text);
        return IDOK_RESULT;
    }
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
    return IDOK_RESULT;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

int AfxQuestionBox(const QString& text, QuestionButtons buttons)
{
    if (Questions())
        return Questions()(text);
    const bool bSave = buttons == QuestionButtons::SaveDiscardCancel;
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
        bSave ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel
              : QMessageBox::Yes | QMessageBox::No,
        QApplication::activeWindow());
    box.setDefaultButton(bSave ? QMessageBox::Save : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Save:
    case QMessageBox::Yes:
        return IDYES_RESULT;
    case QMessageBox::Discard:
    case QMessageBox::No:
        return IDNO_RESULT;
    default:
        return IDCANCEL_RESULT;
    }
}

QuestionHandler SetQuestionHandler(QuestionHandler handler)
{
    QuestionHandler old = std::move(Questions());
    Questions() = std::move(handler);
    return old;
}
