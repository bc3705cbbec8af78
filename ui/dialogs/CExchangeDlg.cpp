#include "CExchangeDlg.h"

#include "CFileDialog.h"
#include "CommandIds.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

void CExchangeDlg::AddFileControls()
{
    AddStatic(QStringLiteral("File"), 5, 10, 35, 10);
    AddControl(new QLineEdit, IDC_FILE, "IDC_FILE", 40, 10, 155, 12);
    auto* reference = AddControl(
        new QPushButton(QStringLiteral("Reference")), IDC_REFERENCE, "IDC_REFERENCE", 145, 30, 50, 15);
    reference->setAutoDefault(false);
    connect(reference, &QPushButton::clicked, this, &CExchangeDlg::OnReference);
}

void CExchangeDlg::OnReference()
{
    CFileDialog dialog(true, QString(), QString(), QString(), this);
    if (dialog.DoModal())
        SetDlgItemText(IDC_FILE, dialog.GetPathName());
}

std::string CExchangeDlg::FilePath() const
{
    return QFile::encodeName(GetDlgItemText(IDC_FILE)).toStdString();
}

std::string CExchangeDlg::Letters(int id) const { return GetDlgItemText(id).toUtf8().toStdString(); }
