/*
 * Reads a target generation, absolute or as +N from the current one, and keeps it for the caller
 * to fetch after OK. Both forms end in the same range, from the current generation up to the
 * 64-bit maximum. Other input leaves the target unchanged and the dialog open.
 */
#include "CGoToGenerationDlg.h"

#include "CommandIds.h"

#include <QLineEdit>

#include <limits>

namespace {
constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
}

CGoToGenerationDlg::CGoToGenerationDlg(std::int64_t current, QWidget* parent)
    : CDialogBase(IDD_GOTO_GENERATION, QStringLiteral("Go To Generation"), 190, 62, parent)
    , m_nCurrent(current)
    , m_nTarget(current)
{
    AddStatic(QStringLiteral("Generation (or +N for N more)"), 10, 8, 170, 10);
    auto* edit = AddControl(new QLineEdit, IDC_GOTO_GENERATION, "IDC_GOTO_GENERATION", 10, 20, 170, 12);
    edit->setAlignment(Qt::AlignRight);
    AddOkCancel(40, 40, 100, 40, 50, 15);
    SetDlgItemText(IDC_GOTO_GENERATION, QString::number(current));
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void CGoToGenerationDlg::OnOK()
{
    QString text = GetDlgItemText(IDC_GOTO_GENERATION).trimmed();
    const bool bRelative = text.startsWith(QLatin1Char('+'));
    if (bRelative)
        text.remove(0, 1);
    // Demanding a leading digit refuses "-5" and "+-5"; toLongLong then clears ok on overflow or
    // trailing text.
    bool ok = !text.isEmpty() && text[0].isDigit();
    const qlonglong value = ok ? text.toLongLong(&ok) : 0;
    // Comparing N with the room left avoids overflow in the sum: from 100, +500 gives 600.
    const std::int64_t room = kLast - m_nCurrent;
    if (ok && bRelative && value <= room) {
        m_nTarget = m_nCurrent + value;
        accept();
        return;
    }
    if (ok && !bRelative && value >= m_nCurrent) {
        m_nTarget = value;
        accept();
        return;
    }
    FailField(IDC_GOTO_GENERATION,
        QStringLiteral("Please enter a generation between %1 and %2, or +N with N between 0 and %3.")
            .arg(m_nCurrent)
            .arg(kLast)
            .arg(room));
}
