/*
 * A box goes to an installed handler first, and a QMessageBox is built only when none takes it. A
 * question tries the question handler, then the message handler, then the dialog; a plain message
 * tries only the message handler before the dialog. Both handlers are process-wide state, swapped
 * by the Set functions.
 */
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

int AfxMessageBox(const QString& text, unsigned nType)
{
    if (nType == MB_YESNO_TYPE)
        return AfxQuestionBox(text, QuestionButtons::YesNo);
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
    // A moved-from std::function is left in an unspecified state, so the assignment below is
    // needed even when the new handler is empty.
    MessageBoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

int AfxQuestionBox(const QString& text, QuestionButtons buttons)
{
    const bool bSave = buttons == QuestionButtons::SaveDiscardCancel;
    if (Questions()) {
        const int answer = Questions()(text);
        // A Yes/No question turns any answer but IDYES_RESULT into IDNO_RESULT, so a handler's 2
        // (cancel) comes back as 7; with three buttons the answer passes unchanged.
        return bSave || answer == IDYES_RESULT ? answer : IDNO_RESULT;
    }
    if (Handler()) {
        Handler()(text);
        return IDNO_RESULT;
    }
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
        bSave ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No,
        QApplication::activeWindow());
    box.setDefaultButton(bSave ? QMessageBox::Save : QMessageBox::No);
    // Escape or closing the window then counts as No, which leaves the cancel result below to the
    // three-button question.
    if (!bSave)
        box.setEscapeButton(QMessageBox::No);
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
