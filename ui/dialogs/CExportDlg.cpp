/*
 * Lets the user pick a file, a margin cut and two cell letters, then writes the grid as a text
 * picture. The constructor lays out the controls and fills in the defaults. OnOK checks the
 * letters, hands the current field values to ExportPictureFile and closes only if no file error
 * comes back. The grid is borrowed by pointer and must outlive the dialog.
 */
#include "CExportDlg.h"

#include "CCellGrid.h"
#include "CFileException.h"
#include "CommandIds.h"
#include "TextPicture.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

QLineEdit* MakeLetterEdit()
{
    auto* edit = new QLineEdit;
    // Counts UTF-16 units, so one character outside the basic plane uses up both.
    edit->setMaxLength(2);
    return edit;
}

} // namespace

CExportDlg::CExportDlg(CCellGrid* grid, QWidget* parent)
    : CExchangeDlg(IDD_EXPORT, QStringLiteral("Export"), 199, 90, parent)
    , m_pGrid(grid)
{
    AddFileControls();
    AddControl(new QCheckBox(QStringLiteral("Cut Margin")), IDC_CUT_MARGIN, "IDC_CUT_MARGIN", 5, 30, 100, 10);
    AddStatic(QStringLiteral("Letter of Life"), 5, 50, 60, 10);
    AddControl(MakeLetterEdit(), IDC_LIFE_LETTER, "IDC_LIFE_LETTER", 105, 50, 15, 12);
    AddStatic(QStringLiteral("Letter of Space"), 5, 70, 60, 10);
    AddControl(MakeLetterEdit(), IDC_SPACE_LETTER, "IDC_SPACE_LETTER", 105, 70, 15, 12);
    AddOkCancel(145, 50, 145, 70, 50, 14);

    SetDlgItemText(IDC_SPACE_LETTER, QStringLiteral("."));
    SetDlgItemText(IDC_LIFE_LETTER, QStringLiteral("O"));
    GetDlgItem(IDC_FILE)->setFocus(Qt::OtherFocusReason);
}

void CExportDlg::OnOK()
{
    // The letters are checked before anything is written, so a refused field never follows a
    // written file.
    if (!DDX_TextMaxChars(IDC_LIFE_LETTER, m_strLife, 2)
        || !DDX_TextMaxChars(IDC_SPACE_LETTER, m_strSpace, 2))
        return;
    const QString failed = QStringLiteral("Export File Failed.");
    try {
        const ExportResult result = ExportPictureFile(FilePath(), *m_pGrid,
            IsDlgButtonChecked(IDC_CUT_MARGIN), Letters(IDC_LIFE_LETTER), Letters(IDC_SPACE_LETTER));
        // An export with no data is an answer, not a failure: the user is told and the dialog
        // still closes.
        MessageBox(
            result == ExportResult::NoData ? QStringLiteral("No Data") : QStringLiteral("Export Completed."));
    } catch (const CFileException& e) {
        // The dialog stays open so that the user can correct the path or cancel.
        FileFailed(failed, e);
        return;
    }
    accept();
}
