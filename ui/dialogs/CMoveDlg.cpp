/*
 * Asks for a column and a row offset and shifts the grid by them when OK passes. Both fields must
 * pass before the grid is touched, so a refused value moves nothing.
 */
#include "CMoveDlg.h"

#include "CCellGrid.h"
#include "CommandIds.h"

#include <QLineEdit>

CMoveDlg::CMoveDlg(CCellGrid* grid, QWidget* parent)
    : CDialogBase(IDD_MOVE, QStringLiteral("Move"), 154, 55, parent)
    , m_pGrid(grid)
{
    // Template order: the buttons come first, so OK has the focus when the dialog opens.
    AddOkCancel(35, 30, 95, 30, 50, 15);
    AddStatic(QStringLiteral("X Axis"), 10, 10, 25, 10);
    auto* x = AddControl(new QLineEdit, IDC_X_AXIS, "IDC_X_AXIS", 35, 10, 30, 12);
    AddStatic(QStringLiteral("Y Axis"), 90, 10, 25, 10);
    auto* y = AddControl(new QLineEdit, IDC_Y_AXIS, "IDC_Y_AXIS", 115, 10, 30, 12);
    x->setAlignment(Qt::AlignRight);
    y->setAlignment(Qt::AlignRight);
    SetDlgItemInt(IDC_X_AXIS, m_nMoveX);
    SetDlgItemInt(IDC_Y_AXIS, m_nMoveY);
    GetDlgItem(IDOK)->setFocus(Qt::OtherFocusReason);
}

void CMoveDlg::OnOK()
{
    // The second field is not examined once the first is refused, so the user gets one message at
    // a time.
    if (!DDX_TextInt(IDC_X_AXIS, m_nMoveX, -kMaxOffset, kMaxOffset)
        || !DDX_TextInt(IDC_Y_AXIS, m_nMoveY, -kMaxOffset, kMaxOffset))
        return;
    m_pGrid->Move(m_nMoveX, m_nMoveY);
    accept();
}
