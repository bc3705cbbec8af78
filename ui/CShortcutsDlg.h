// Help > Keyboard Shortcuts: every command that has a shortcut, menu by menu, with its keys, as
// the command table gives them; and OK.
#pragma once

#include <QDialog>

class QTableWidget;

class CShortcutsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CShortcutsDlg(QWidget* parent = nullptr);

    // IDOK when closed with OK, else IDCANCEL.
    int DoModal();
    QTableWidget* Table() const { return m_table; }

private:
    QTableWidget* m_table;
};
