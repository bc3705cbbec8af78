#include "CFrameWnd.h"

#include "CDocument.h"
#include "CScrollView.h"
#include "CWinApp.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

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

void CFrameWnd::OnUpdateFrameTitle()
{
    QString app = AfxGetApp() ? AfxGetApp()->m_pszAppName : QString();
    CDocument* doc = GetActiveDocument();
    setWindowTitle(doc && !doc->GetTitle().isEmpty() ? doc->GetTitle() + QStringLiteral(" - ") + app : app);
}

void CFrameWnd::InitialUpdateFrame() { OnUpdateFrameTitle(); }

bool CFrameWnd::OnCmdMsg(int) { return false; }

void CFrameWnd::DragAcceptFiles(bool bAccept) { setAcceptDrops(bAccept); }

void CFrameWnd::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    QMainWindow::dragEnterEvent(event);
}

void CFrameWnd::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasUrls() || !AfxGetApp()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // A single-document window: each file is opened in turn and the last one stays.
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            AfxGetApp()->OpenDocumentFile(url.toLocalFile());
    }
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
    // The document is never modified, so closing never asks to save.
    event->accept();
}
