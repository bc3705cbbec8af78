/*
 * Keeps the path, title and modified flag, and passes title and flag on to the frame of each
 * attached view. A save runs from SaveModified or DoFileSave through DoSave, which settles the
 * target, to OnSaveDocument and the derived WriteDocument; the new path is adopted only once the
 * write has succeeded. Failure texts travel back through the message argument, and SaveModified
 * alone hands one to the frame.
 */
#include "CDocument.h"

#include "AfxMessageBox.h"
#include "CFileDialog.h"
#include "CFrameWnd.h"
#include "CScrollView.h"
#include "CSingleDocTemplate.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The views are not owned and may outlive the document, so their back pointers are cleared
    // here.
    for (CScrollView* view : m_views)
        view->SetDocument(nullptr);
}

bool CDocument::OnNewDocument()
{
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

void CDocument::SetModifiedFlag(bool bModified)
{
    // An unchanged flag causes no title update; code that changes the title or path must refresh
    // the frames itself, as SetTitle and SetPathName do.
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    UpdateFrameTitles();
}

bool CDocument::SaveModified()
{
    if (!m_bModified)
        return true;
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QDir::toNativeSeparators(m_strPathName);
    switch (
        AfxQuestionBox(QStringLiteral("Save changes to %1?").arg(name), QuestionButtons::SaveDiscardCancel)) {
    case IDYES_RESULT: {
        QString message;
        if (DoFileSave(message))
            return true;
        CFrameWnd* frame = GetFirstView() ? GetFirstView()->GetParentFrame() : nullptr;
        // An empty message means that the file dialog was cancelled, so there is no failure to
        // show; either way the caller must not go on.
        if (frame && !message.isEmpty())
            frame->ShowFailure(message);
        return false;
    }
    case IDNO_RESULT:
        return true;
    default:
        return false;
    }
}

bool CDocument::OnOpenDocument(const QString& path, QString& message)
{
    QString reason;
    // Cleared before each read, because SetReadPartial only ever sets it and an earlier failure
    // would otherwise still show.
    m_bReadPartial = false;
    if (!ReadDocument(path, reason)) {
        message = QStringLiteral("Failed to open document.\n\n%1\n%2")
                      .arg(QDir::toNativeSeparators(path), reason);
        // The path is not cleared in this function: the text holds only if ReadDocument or the
        // caller does that, through ClearPathName.
        if (m_bReadPartial) {
            message += QStringLiteral("\n\nThe grid may hold only part of this file. The document is now "
                                      "untitled, so Save asks for a name.");
        }
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& path, QString& message)
{
    QString reason;
    if (!WriteDocument(path, reason)) {
        message = QStringLiteral("Failed to save document.\n\n%1\n%2")
                      .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::DoFileSave(QString& message) { return DoSave(m_strPathName, message); }

bool CDocument::DoSave(const QString& path, QString& message)
{
    // A text left from an earlier call would make a cancelled dialog look like a failed save.
    message.clear();
    QString target = path;
    if (target.isEmpty()) {
        QString ext = m_pDocTemplate ? m_pDocTemplate->GetDefaultExt() : QString();
        QString filter
            = m_pDocTemplate ? m_pDocTemplate->GetDocString(CSingleDocTemplate::filterName) : QString();
        QString suggested = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        CFrameWnd* frame = GetFirstView() ? GetFirstView()->GetParentFrame() : nullptr;
        CFileDialog dialog(false, ext, suggested, filter, frame);
        if (!dialog.DoModal())
            return false;
        target = dialog.GetPathName();
    }
    if (!OnSaveDocument(target, message))
        return false;
    // Reached only after a successful write, so a failed Save As keeps the old path and title.
    SetPathName(target);
    return true;
}

void CDocument::SetPathName(const QString& path)
{
    QFileInfo info(path);
    // Stored as an absolute path, so a later change of the working directory does not redirect
    // Save.
    m_strPathName = info.absoluteFilePath();
    m_strTitle = info.fileName();
    UpdateFrameTitles();
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    UpdateFrameTitles();
}

void CDocument::AddView(CScrollView* pView)
{
    m_views.push_back(pView);
    pView->SetDocument(this);
}

void CDocument::RemoveView(CScrollView* pView)
{
    // Removes every entry equal to pView and does nothing when there is none; the view's own
    // document pointer is left as it is.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CDocument::UpdateFrameTitles()
{
    for (CScrollView* view : m_views) {
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(m_strTitle, m_bModified);
    }
}
