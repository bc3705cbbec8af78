#include "CSingleDocTemplate.h"

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CScrollView.h"

CSingleDocTemplate::CSingleDocTemplate(
    const QString& docString, DocumentFactory makeDocument, FrameFactory makeFrame, ViewFactory makeView)
    : m_docStrings(docString.split(QLatin1Char('\n')))
    , m_makeDocument(std::move(makeDocument))
    , m_makeFrame(std::move(makeFrame))
    , m_makeView(std::move(makeView))
{
}

CSingleDocTemplate::~CSingleDocTemplate() { DestroyWindow(); }

QString CSingleDocTemplate::GetDocString(DocStringIndex index) const
{
    return index < m_docStrings.size() ? m_docStrings.at(index) : QString();
}

QString CSingleDocTemplate::GetDefaultExt() const
{
    QString ext = GetDocString(filterExt);
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext;
}

bool CSingleDocTemplate::CreateWindow()
{
    m_pDocument = m_makeDocument();
    m_pFrame = m_makeFrame();
    if (!m_pDocument || !m_pFrame || !m_pFrame->LoadFrame()) {
        DestroyWindow();
        return false;
    }
    CScrollView* view = m_makeView(m_pFrame.get());
    if (!view) {
        DestroyWindow();
        return false;
    }
    m_pFrame->SetActiveView(view);
    m_pDocument->AddView(view);
    return true;
}

void CSingleDocTemplate::DestroyWindow()
{
    // The view belongs to the frame; the document must forget it first.
    if (m_pDocument && m_pFrame && m_pFrame->GetActiveView())
        m_pDocument->RemoveView(m_pFrame->GetActiveView());
    m_pFrame.reset();
    m_pDocument.reset();
}

void CSingleDocTemplate::SetDefaultTitle()
{
    QString name = GetDocString(docName);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    m_pDocument->SetTitle(name);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path)
{
    bool bCreated = false;
    if (!m_pDocument) {
        if (!CreateWindow())
            return nullptr;
        bCreated = true;
    }
    if (path.isEmpty()) {
        SetDefaultTitle();
        if (!m_pDocument->OnNewDocument()) {
            if (bCreated)
                DestroyWindow();
            return nullptr;
        }
    } else {
        if (!m_pDocument->OnOpenDocument(path)) {
            if (bCreated) {
                DestroyWindow();
            } else if (m_pDocument->IsReadPartial()) {
                // The contents are no longer those of the document's file: untitled, so that a
                // Save cannot put them over it, and the view laid out for what it holds now.
                m_pDocument->ClearPathName();
                SetDefaultTitle();
                UpdateViewAndFrame();
            }
            // Otherwise the reader left the document as it was.
            return nullptr;
        }
        m_pDocument->SetPathName(path);
    }
    UpdateViewAndFrame();
    return m_pDocument.get();
}

void CSingleDocTemplate::UpdateViewAndFrame()
{
    if (CScrollView* view = m_pFrame->GetActiveView())
        view->OnInitialUpdate();
    m_pFrame->InitialUpdateFrame();
}
