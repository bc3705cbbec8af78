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
    const bool bQuestion = nType == MB_YESNO_TYPE;
    if (bQuestion && Questions())
        return Questions()(text) == IDYES_RESULT ? IDYES_RESULT : IDNO_RESULT;
    if (Handler()) {
        Handler()(text);
        return bQuestion ? IDNO_RESULT : IDOK_RESULT;
    }
    QWidget* parent = QApplication::activeWindow();
    if (bQuestion) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
            QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES_RESULT : IDNO_RESULT;
    }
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

QuestionHandler SetQuestionHandler(QuestionHandler handler)
{
    QuestionHandler old = std::move(Questions());
    Questions() = std::move(handler);
    return old;
}
