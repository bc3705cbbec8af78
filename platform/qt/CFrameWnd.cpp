#include "CFrameWnd.h"

#include "AfxMessageBox.h"
#include "CDocument.h"
#include "CScrollView.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* mime)
{
    QStringList paths;
    if (mime && mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
    }
    return paths;
}

} // namespace

CFrameWnd::CFrameWnd(QWidget* parent)
    : QMainWindow(parent)
{
}

CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::LoadFrame() { return true; }

void CFrameWnd::SetActiveView(CScrollView* pView)
{
    m_pViewActive = pView;
    if (pView && centralWidget() != pView)
        setCentralWidget(pView);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle(const QString& docTitle, bool bModified)
{
    // The asterisk where Qt's "[*]" placeholder would put it, without the placeholder in the
    // title text itself.
    const QString name = bModified ? docTitle + QLatin1Char('*') : docTitle;
    setWindowTitle(docTitle.isEmpty() ? m_strAppName : name + QStringLiteral(" - ") + m_strAppName);
}

void CFrameWnd::InitialUpdateFrame() { }

void CFrameWnd::ShowFailure(const QString& text) { AfxMessageBox(text); }

void CFrameWnd::DragAcceptFiles(bool bAccept) { setAcceptDrops(bAccept); }

void CFrameWnd::OnDropFiles(const QStringList&) { }

// Drops are always answered as copies: a file manager that proposed a move would delete the
// original after a drop answered as a move.
void CFrameWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QMainWindow::dragEnterEvent(event);
}

void CFrameWnd::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    OnDropFiles(paths);
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}
