// Modal message boxes, with one OK button or a Yes/No question, shown over the application's main
// window. Tests install handlers to capture the texts and answer instead of blocking on a dialog.
#pragma once

#include <QString>

#include <functional>

constexpr int IDOK_RESULT = 1;
constexpr int IDYES_RESULT = 6;
constexpr int IDNO_RESULT = 7;
constexpr unsigned MB_OK_TYPE = 0x0;
constexpr unsigned MB_YESNO_TYPE = 0x4;

// MB_OK_TYPE answers IDOK_RESULT; MB_YESNO_TYPE IDYES_RESULT or IDNO_RESULT (No is the default
// button, and the answer when the box is closed).
int AfxMessageBox(const QString& text, unsigned nType = MB_OK_TYPE);

using MessageBoxHandler = std::function<void(const QString& text)>;
// Replaces the dialog; an empty handler restores it. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// Answers Yes/No questions in place of the user. Without it, a question goes to the message
// handler (when one is set) and is answered No, so a test that does not expect one writes nothing.
using QuestionHandler = std::function<int(const QString& text)>;
QuestionHandler SetQuestionHandler(QuestionHandler handler);
