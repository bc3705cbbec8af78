/*
 * DoModal takes a path from the first source present: the filter handler, the plain handler, or a
 * QFileDialog. All three then share one ending, where an empty path means cancelled and a save
 * name without a suffix gets the default extension. The handlers are process-wide, while the
 * chosen path and filter index stay in the dialog object.
 */
#include "CFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
CFileDialog::Handler& TheHandler()
{
    static CFileDialog::Handler handler;
    return handler;
}

CFileDialog::FilterHandler& TheFilterHandler()
{
    static CFileDialog::FilterHandler handler;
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
    QStringList filters;
    if (!m_strFilter.isEmpty())
        filters = m_strFilter.split(QStringLiteral(";;"));
    // Counted before All Files is appended, so it is also the index of that entry: with two own
    // filters, 0 and 1 are theirs and 2 is All Files, which m_nFilterIndex records as -1.
    const int nOwn = int(filters.size());
    filters << QFileDialog::tr("All Files (*)");
    // An index out of range falls back to the first own filter, so a -1 left by an earlier DoModal
    // starts again at 0.
    if (m_nFilterIndex < 0 || m_nFilterIndex >= nOwn)
        m_nFilterIndex = nOwn > 0 ? 0 : -1;
    QString path;
    if (TheFilterHandler()) {
        int index = m_nFilterIndex < 0 ? nOwn : m_nFilterIndex;
        path = TheFilterHandler()(m_bOpenFileDialog, m_strFileName, filters, index);
        m_nFilterIndex = index >= 0 && index < nOwn ? index : -1;
    } else if (TheHandler()) {
        // This handler neither sees nor chooses a filter, so the index stays as adjusted above.
        path = TheHandler()(m_bOpenFileDialog, m_strFileName);
    } else {
        QFileDialog dialog(m_pParent);
        dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        const bool mustExist = m_bOpenFileDialog && m_bFileMustExist;
        dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The desktop's own Open dialogs refuse names that are not there; Qt's takes them.
        if (m_bOpenFileDialog && !mustExist)
            dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.at(m_nFilterIndex < 0 ? nOwn : m_nFilterIndex));
        dialog.setDefaultSuffix(m_strDefExt);
        if (!m_strFileName.isEmpty())
            dialog.selectFile(m_strFileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = dialog.selectedFiles().constFirst();
            const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
            m_nFilterIndex = chosen >= 0 && chosen < nOwn ? chosen : -1;
        }
    }
    // On cancel m_strPathName keeps its earlier value, though a filter handler may already have
    // changed m_nFilterIndex.
    if (path.isEmpty())
        return false;
    // Needed for handler paths too, which setDefaultSuffix never touches: with extension "txt",
    // "glider" becomes "glider.txt" while "glider.old" stays.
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

CFileDialog::FilterHandler CFileDialog::SetFilterHandler(FilterHandler handler)
{
    FilterHandler old = std::move(TheFilterHandler());
    TheFilterHandler() = std::move(handler);
    return old;
}
