// Help > Keyboard Shortcuts: every shortcut of the command table, menu by menu, then the keys
// and mouse gestures of the view itself. Built from the table, so a new row shows by itself.
#pragma once

#include <QDialog>

class QTableWidget;

class CShortcutsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CShortcutsDlg(QWidget* parent = nullptr);

    // IDOK when closed with OK, else IDCANCEL.
    int DoModal();
    // Each row as "what<TAB>keys", in the order shown.
    QStringList Rows() const;

private:
    QTableWidget* m_table;
};
