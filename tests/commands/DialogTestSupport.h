// Helpers for driving the dialogs without blocking: message boxes are captured instead of
// shown, and fields are found by their resource number.
#pragma once

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CDialogBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

// Captures every message box for the life of the object.
class MessageCapture {
public:
    MessageCapture()
    {
        m_previous = SetMessageBoxHandler([this](const QString& text) { texts << text; });
    }
    ~MessageCapture() { SetMessageBoxHandler(m_previous); }
    QStringList texts;

private:
    MessageBoxHandler m_previous;
};

// Shows a dialog without running its modal loop and waits until it has the keyboard focus.
inline bool ShowActive(QWidget& dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

inline QLineEdit* Edit(const CDialogBase& dlg, int id)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}

inline QAbstractButton* Button(const CDialogBase& dlg, int id)
{
    return qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
}

// Every interior cell, column by column, for comparing whole grids.
inline QByteArray Cells(const CCellGrid& grid)
{
    QByteArray bytes;
    for (int x = 0; x < grid.m_width; ++x)
        bytes.append(reinterpret_cast<const char*>(grid.Column(x)), grid.m_height);
    return bytes;
}
