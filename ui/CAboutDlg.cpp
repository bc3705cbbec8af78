/*
 * Lays out the About box at fixed positions given in dialog units, which scale with the dialog's
 * font, and widens it when the texts need more room. DoModal then runs it and turns Qt's result
 * into IDOK or IDCANCEL.
 */
#include "CAboutDlg.h"

#include "AppIcon.h"
#include "CommandIds.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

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
        // Four units across make one average character and eight down make one line height,
        // multiplied before dividing to lose less: with bx 6 and by 16, Rect(40, 10, 119, 8) gives
        // 60, 20, 178, 16.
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

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setGeometry(du.Rect(10, 10, 20, 20));

    auto* title = new QLabel(QStringLiteral("Tessarel4 Version 4.00"), this);
    auto* copyright = new QLabel(QStringLiteral("Copyright (C) 2026 The Tessarel developers"), this);
    // The texts were laid out for a narrow face; with a wider one the dialog grows to the right
    // rather than cutting them.
    const QRect slot = du.Rect(40, 10, 119, 8);
    const int textWidth
        = std::max({ slot.width(), title->sizeHint().width(), copyright->sizeHint().width() });
    // Never negative, as the slot's own width is among the maxima. A slot of 178 pixels and a
    // title of 210 give 32, which moves OK and widens the dialog alike, so the button keeps its
    // right margin.
    const int extra = textWidth - slot.width();
    title->setGeometry(
        QRect(slot.topLeft(), QSize(textWidth, std::max(slot.height(), title->sizeHint().height()))));
    const QRect second = du.Rect(40, 25, 119, 8);
    copyright->setGeometry(
        QRect(second.topLeft(), QSize(textWidth, std::max(second.height(), copyright->sizeHint().height()))));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    ok->setGeometry(du.Rect(178, 7, 50, 14).translated(extra, 0));
    const QSize size = du.Rect(0, 0, 235, 55).size();
    setFixedSize(size.width() + extra,
        std::max(size.height(), copyright->geometry().bottom() + du.Rect(0, 0, 0, 10).height()));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int CAboutDlg::DoModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }
