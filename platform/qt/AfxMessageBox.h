// Modal message boxes shown over the application's main window: with one OK button, or a
// question with Save, Discard and Cancel (answered IDYES, IDNO, IDCANCEL) or Yes and No.
// Tests install handlers to capture the texts and answer instead of blocking on a dialog.
#pragma once

#include <QString>

#include <functional>

constexpr int IDOK_RESULT = 1;
constexpr int IDCANCEL_RESULT = 2;
constexpr int IDYES_RESULT = 6;
constexpr int IDNO_RESULT = 7;
constexpr unsigned MB_OK_TYPE = 0x0;
constexpr unsigned MB_YESNO_TYPE = 0x4;

enum class QuestionButtons { SaveDiscardCancel, YesNo };

// MB_OK_TYPE answers IDOK_RESULT; MB_YESNO_TYPE is AfxQuestionBox(text, YesNo).
int AfxMessageBox(const QString& text, unsigned nType = MB_OK_TYPE);

using MessageBoxHandler = std::function<void(const QString& text)>;
// Replaces the dialog; an empty handler restores it. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Asks `text`; returns IDYES_RESULT (Save, Yes), IDNO_RESULT (Discard, No) or IDCANCEL_RESULT
// (Save, Discard and Cancel only). No is the default button of a Yes/No question and the answer
// when it is closed.
int AfxQuestionBox(const QString& text, QuestionButtons buttons);

using QuestionHandler = std::function<int(const QString& text)>;
// Answers questions in place of the user; an empty handler restores the dialog. Without one, while
// a message handler is set (a test that expects no question), the question goes to that handler
// and is answered No (Discard), so it writes nothing. Returns the previous handler.
QuestionHandler SetQuestionHandler(QuestionHandler handler);
