// Modal message boxes with one OK button, shown over the application's main window.
// Tests install a handler to capture the texts instead of blocking on a dialog.
#pragma once

#include <QString>

#include <functional>

constexpr int IDOK_RESULT = 1;

int AfxMessageBox(const QString& text);

using MessageBoxHandler = std::function<void(const QString& text)>;
// Replaces the dialog; an empty handler restores it. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
