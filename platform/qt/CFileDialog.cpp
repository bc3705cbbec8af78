#include "CFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
CFileDialog::Handler& TheHandler()
{
    static CFileDialog::Handler handler;
    return handler;
}
}

CFileDialog::CFileDialog(bool bOpenFileDialog, const QString& defaultExt, const QString& fileName,
    const QString& filter, QWidget* parent)
    : m_bOpenFileDialog(bOpenFileDialog)
    , m_strDefExt(defaultExt)
    , m_strFileName(fileName)
    , m_strFilter(filter)
    , m_pParent(parent)
{
}

bool CFileDialog::DoModal()
{
    QString path;
    if (TheHandler()) {
        path = TheHandler()(m_bOpenFileDialog, m_strFileName);
    } else {
        QFileDialog dialog(m_pParent);
        dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setNameFilters({ m_strFilter, QFileDialog::tr("All Files (*)") });
        dialog.setDefaultSuffix(m_strDefExt);
        if (!m_strFileName.isEmpty())
            dialog.selectFile(m_strFileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return false;
    if (!m_bOpenFileDialog && !m_strDefExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + m_strDefExt;
    m_strPathName = path;
    return true;
}

CFileDialog::Handler CFileDialog::SetHandler(Handler handler)
{
    Handler old = std::move(TheHandler());
    TheHandler() = std::move(handler);
    return old;
}
