#include "CExchangeDlg.h"

#include "CFileDialog.h"
#include "CFileException.h"
#include "CommandIds.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

void CExchangeDlg::AddFileControls()
{
    AddStatic(QStringLiteral("File"), 5, 10, 35, 10);
    AddControl(new QLineEdit, IDC_FILE, "IDC_FILE", 40, 10, 155, 12);
    // Keeps Qt's auto-default: Enter on the focused button presses it, elsewhere OK.
    auto* reference = AddControl(
        new QPushButton(QStringLiteral("Reference")), IDC_REFERENCE, "IDC_REFERENCE", 145, 30, 50, 15);
    connect(reference, &QPushButton::clicked, this, &CExchangeDlg::OnReference);
}

void CExchangeDlg::OnReference()
{
    // The Open form for both dialogs; the export's file may be a new one, so any name is taken.
    CFileDialog dialog(true, QString(), QString(), QString(), this);
    dialog.SetFileMustExist(false);
    if (dialog.DoModal())
        SetDlgItemText(IDC_FILE, dialog.GetPathName());
}

void CExchangeDlg::FileFailed(const QString& failed, const QString& reason)
{
    MessageBox(failed + QStringLiteral("\n\n") + reason);
}

void CExchangeDlg::FileFailed(const QString& failed, const CFileException& e)
{
    if (!GetDlgItemText(IDC_FILE).isEmpty()) {
        FileFailed(failed, QString::fromLocal8Bit(e.what()));
        return;
    }
    // The file layer would name an empty path; the user only needs to know a name is missing.
    FileFailed(failed, QStringLiteral("No file name was given."));
    GetDlgItem(IDC_FILE)->setFocus(Qt::OtherFocusReason);
}

std::string CExchangeDlg::FilePath() const
{
    return QFile::encodeName(GetDlgItemText(IDC_FILE)).toStdString();
}

std::string CExchangeDlg::Letters(int id) const { return GetDlgItemText(id).toUtf8().toStdString(); }
