// The About box: the icon, the title with "Version 4.00", a copyright line and OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // IDOK when closed with OK, else IDCANCEL.
    int DoModal();
};
