/*
 * Passes a slider position from 0 to 100 to the grid as the chance for a random fill. The slider
 * alone holds the value; the text is written from it and never read back. The grid is touched only
 * in OnOK.
 */
#include "CRandomInputDlg.h"

#include "CCellGrid.h"
#include "CommandIds.h"
#include "RectOps.h"

#include <QLineEdit>
#include <QSlider>

CRandomInputDlg::CRandomInputDlg(CCellGrid* grid, QWidget* parent, std::optional<CellRect> inside)
    : CDialogBase(IDD_RANDOM_INPUT, QStringLiteral("Random Input Grid"), 187, 60, parent)
    , m_pGrid(grid)
    , m_inside(inside)
    , m_slider(new QSlider(Qt::Horizontal))
{
    AddOkCancel(70, 35, 125, 35, 50, 14);
    AddControl(m_slider, IDC_RANDOM_SLIDER, "IDC_RANDOM_SLIDER", 5, 10, 170, 15);
    m_slider->setRange(0, 100);
    m_slider->setTickPosition(QSlider::NoTicks);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    // The slider already stands at 0, so no valueChanged would come from this.
    m_slider->setValue(0);
    auto* percent = AddControl(new QLineEdit, IDC_RANDOM_PERCENT, "IDC_RANDOM_PERCENT", 10, 35, 40, 12);
    percent->setReadOnly(true);
    percent->setAlignment(Qt::AlignRight);
    // The text shows the position once the dialog is up and after every move of the thumb.
    OnSliderPosition(m_slider->value());
    connect(m_slider, &QSlider::valueChanged, this, &CRandomInputDlg::OnSliderPosition);
    GetDlgItem(IDOK)->setFocus(Qt::OtherFocusReason);
}

void CRandomInputDlg::OnSliderPosition(int position)
{
    // Only %1 is replaced and the last % stays: 37 gives "37%".
    m_strPercent = QStringLiteral("%1%").arg(position);
    SetDlgItemText(IDC_RANDOM_PERCENT, m_strPercent);
}

void CRandomInputDlg::OnOK()
{
    // Tests whether a rectangle was given, not whether it holds any cells.
    if (m_inside)
        FillRandomInside(*m_pGrid, *m_inside, m_slider->value());
    else
        m_pGrid->FillRandom(m_slider->value());
    accept();
}
