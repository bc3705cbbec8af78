#include "CAboutDlg.h"

#include "AppIcon.h"
#include "CommandIds.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {
// Dialog units to pixels from the dialog font's average character size.
struct DialogUnits {
    explicit DialogUnits(const QFont& font)
    {
        QFontMetrics fm(font);
        bx = std::max(1, fm.averageCharWidth());
        by = std::max(1, fm.height());
    }
    QRect Rect(int x, int y, int w, int h) const
    {
        return QRect(x * bx / 4, y * by / 8, w * bx / 4, h * by / 8);
    }
    int bx, by;
};
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Tessarel4"));
    const DialogUnits du(font());
    setFixedSize(du.Rect(0, 0, 235, 55).size());

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setGeometry(du.Rect(10, 10, 20, 20));

    auto* title = new QLabel(QStringLiteral("Tessarel4 Version 4.00"), this);
    title->setGeometry(du.Rect(40, 10, 119, 8));

    auto* copyright = new QLabel(QStringLiteral("Copyright (C) The Tessarel developers"), this);
    copyright->setGeometry(du.Rect(40, 25, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    ok->setGeometry(du.Rect(178, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int CAboutDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }
