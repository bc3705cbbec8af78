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

enum class QuestionButtons { SaveDiscardCancel, YesNo };

int AfxMessageBox(const QString& text);

using MessageBoxHandler = std::function<void(const QString& text)>;
// Replaces the dialog; an empty handler restores it. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Asks `text`; returns IDYES_RESULT (Save, Yes), IDNO_RESULT (Discard, No) or IDCANCEL_RESULT.
int AfxQuestionBox(const QString& text, QuestionButtons buttons);

using QuestionHandler = std::function<int(const QString& text)>;
// Replaces the question dialog; an empty handler restores it. Returns the previous handler.
QuestionHandler SetQuestionHandler(QuestionHandler handler);
