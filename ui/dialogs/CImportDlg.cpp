#include "CImportDlg.h"

#include "CCellGrid.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CommandIds.h"
#include "TextPicture.h"

#include <QLineEdit>

namespace {

QLineEdit* MakeMarginEdit()
{
    auto* edit = new QLineEdit;
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

CImportDlg::CImportDlg(CCellGrid* grid, QWidget* parent)
    : CExchangeDlg(IDD_IMPORT, QStringLiteral("Import"), 199, 90, parent)
    , m_pGrid(grid)
{
    AddFileControls();
    AddStatic(QStringLiteral("Left and Right Margin"), 5, 30, 95, 10);
    AddControl(MakeMarginEdit(), IDC_LR_MARGIN, "IDC_LR_MARGIN", 105, 30, 35, 12);
    AddStatic(QStringLiteral("Top and Bottom Margin"), 5, 50, 95, 10);
    AddControl(MakeMarginEdit(), IDC_TB_MARGIN, "IDC_TB_MARGIN", 105, 50, 35, 12);
    AddStatic(QStringLiteral("Letter of Life"), 5, 70, 60, 10);
    auto* life = AddControl(new QLineEdit, IDC_LIFE_LETTER, "IDC_LIFE_LETTER", 105, 70, 15, 12);
    life->setMaxLength(2);
    AddOkCancel(145, 50, 145, 70, 50, 15);

    SetDlgItemInt(IDC_LR_MARGIN, 10);
    SetDlgItemInt(IDC_TB_MARGIN, 10);
    SetDlgItemText(IDC_LIFE_LETTER, QStringLiteral("O"));
    GetDlgItem(IDC_FILE)->setFocus(Qt::OtherFocusReason);
}

void CImportDlg::OnOK()
{
    const int lrMargin = GetDlgItemInt(IDC_LR_MARGIN);
    const int tbMargin = GetDlgItemInt(IDC_TB_MARGIN);
    if (!DDX_TextMaxChars(IDC_LIFE_LETTER, m_strLife, 2))
        return;
    if (m_strLife.isEmpty()) {
        // Every chunk of an empty string would match it; there is no picture to read.
        FailField(
            IDC_LIFE_LETTER, QStringLiteral("Please enter the Letter of Life (one or two characters)."));
        return;
    }
    const QString failed = QStringLiteral("Import File Failed.");
    const std::string path = FilePath();
    const std::string life = Letters(IDC_LIFE_LETTER);
    try {
        // A failure in the placing pass leaves the grid resized and cleared with the cells placed
        // so far; GridChanged then tells the view to lay out again.
        ImportPictureFile(path, *m_pGrid, lrMargin, tbMargin, life, &m_bGridChanged);
    } catch (const CFileException& e) {
        FileFailed(failed, e);
        return;
    } catch (const CGridMemoryError& e) {
        FileFailed(failed, NotEnoughMemory(e.m_width, e.m_height));
        return;
    }
    MessageBox(QStringLiteral("Import Completed."));
    accept();
}
