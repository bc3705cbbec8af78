// Helpers for driving the dialogs without blocking: message boxes are captured instead of
// shown, and fields are found by their resource number.
#pragma once

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CDialogBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <sys/resource.h>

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

// Leaves the process only `headroom` bytes of address space beyond what it maps now, so that
// allocating a large grid fails, until the object goes. AddressSanitizer builds cannot run under
// such a limit; Active() is false there and the test should skip.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(long long headroom)
    {
#if !defined(__SANITIZE_ADDRESS__)
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (getrlimit(RLIMIT_AS, &m_saved) != 0 || !statm.open(QIODevice::ReadOnly))
            return;
        rlimit tight = m_saved;
        tight.rlim_cur
            = static_cast<rlim_t>(statm.readAll().split(' ').value(0).toLongLong() * 4096 + headroom);
        m_bActive = setrlimit(RLIMIT_AS, &tight) == 0;
#else
        (void)headroom;
#endif
    }
    ~AddressSpaceLimit()
    {
        if (m_bActive)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    bool Active() const { return m_bActive; }

private:
    rlimit m_saved {};
    bool m_bActive = false;
};

// Shows a dialog without running its modal loop and waits until it has the keyboard focus.
inline bool ShowActive(QWidget& dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The resource numbers that the focus visits on `count` presses of Tab.
inline QList<int> TabCycle(int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ids << QApplication::focusWidget()->property("id").toInt();
    }
    return ids;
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
