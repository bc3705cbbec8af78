/*
 * Runs one document in one frame: CreateWindow joins the two, and OpenDocumentFile then serves
 * both New and Open, whether asked for by a command or by the command line. m_pMainWnd doubles as
 * the state: it stays null until the first New or Open succeeds, and so decides whether a failure
 * tears the window down or keeps it. The recent files are held in memory and written back to the
 * settings when one is added. SetRegistryKey names those settings, so it goes before
 * LoadStdProfileSettings; AddDocTemplate goes before CreateWindow, which hands the template to the
 * document.
 */
#include "CWinApp.h"

#include "CDocument.h"
#include "CFileDialog.h"
#include "CFrameWnd.h"
#include "CScrollView.h"
#include "CSingleDocTemplate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {
CWinApp* g_pApp = nullptr;
const char* const kRecentGroup = "Recent File List";
}

CWinApp* AfxGetApp() { return g_pApp; }

CWinApp::CWinApp(const QString& appName)
    : m_pszAppName(appName)
{
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    // Goes first, while the template is still there: the document was given a pointer to it, and
    // DestroyWindow clears the pointers it holds.
    DestroyWindow();
    m_pDocTemplate.reset();
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::SetRegistryKey(const QString& key)
{
    m_pszRegistryKey = key;
    QCoreApplication::setOrganizationName(key);
    QCoreApplication::setApplicationName(m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(int nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    m_recentFiles.clear();
    QSettings settings;
    settings.beginGroup(QLatin1String(kRecentGroup));
    // Keys count from File1. An empty or absent one is skipped, so File1 and File3 alone load as a
    // list of two.
    for (int i = 1; i <= m_nMaxMRU; ++i) {
        QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty())
            m_recentFiles.append(path);
    }
}

void CWinApp::AddToRecentFileList(const QString& path)
{
    if (m_nMaxMRU <= 0)
        return;
    // Made absolute so that one file reached by different relative paths is one entry. Removing it
    // before the prepend moves it to the front: with a maximum of 4, adding C to A B C D gives C A
    // B D, and adding E then drops D.
    QString full = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(full);
    m_recentFiles.prepend(full);
    while (m_recentFiles.size() > m_nMaxMRU)
        m_recentFiles.removeLast();
    SaveRecentFileList();
}

void CWinApp::SaveRecentFileList() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kRecentGroup));
    for (int i = 1; i <= m_nMaxMRU; ++i) {
        QString key = QStringLiteral("File%1").arg(i);
        // The list counts from 0, the keys from 1. Keys past its end are removed, or entries from
        // an earlier, longer list would come back at the next load.
        if (i <= m_recentFiles.size())
            settings.setValue(key, m_recentFiles.at(i - 1));
        else
            settings.remove(key);
    }
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate)
{
    m_pDocTemplate = std::move(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments)
{
    // Argument 0 is the program itself. A lone "-" counts as a file name, and with no name found
    // info keeps what the caller put in it.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
            continue;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        info.m_strFileName = arg;
        return;
    }
}

bool CWinApp::ProcessShellCommand(const CCommandLineInfo& info)
{
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen) {
        if (!OpenDocumentFile(info.m_strFileName))
            return false;
    } else {
        OnFileNew();
    }
    // OnFileNew returns nothing, so the frame pointer tells whether the New succeeded.
    return m_pMainWnd != nullptr;
}

void CWinApp::OnFileNew() { OpenDocumentFile(QString()); }

void CWinApp::OnFileOpen()
{
    if (!m_pDocTemplate)
        return;
    CFileDialog dialog(true, m_pDocTemplate->GetDefaultExt(), QString(),
        m_pDocTemplate->GetDocString(CSingleDocTemplate::filterName), m_pMainWnd);
    if (dialog.DoModal())
        OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnAppExit()
{
    // Closing asks about a modified document; Cancel keeps the program running.
    if (m_pMainWnd && !m_pMainWnd->close())
        return;
    QCoreApplication::quit();
}

bool CWinApp::CreateWindow(
    std::unique_ptr<CDocument> pDocument, std::unique_ptr<CFrameWnd> pFrame, CScrollView* pView)
{
    DestroyWindow();
    if (!pDocument || !pFrame || !pView)
        return false;
    pFrame->SetAppName(m_pszAppName);
    pFrame->SetActiveView(pView);
    pDocument->AddView(pView);
    pDocument->SetDocTemplate(m_pDocTemplate.get());
    m_pDocument = std::move(pDocument);
    m_pFrame = std::move(pFrame);
    // The members already own both objects here, so on failure DestroyWindow can undo the link to
    // the view and free them.
    if (!m_pFrame->LoadFrame()) {
        DestroyWindow();
        return false;
    }
    if (m_pDocTemplate)
        m_pDocTemplate->SetWindow(m_pDocument.get(), m_pFrame.get());
    return true;
}

void CWinApp::DestroyWindow()
{
    // The view belongs to the frame; the document must forget it first.
    if (m_pDocument && m_pFrame && m_pFrame->GetActiveView())
        m_pDocument->RemoveView(m_pFrame->GetActiveView());
    if (m_pDocTemplate)
        m_pDocTemplate->SetWindow(nullptr, nullptr);
    m_pMainWnd = nullptr;
    m_pFrame.reset();
    m_pDocument.reset();
}

void CWinApp::SetDefaultTitle()
{
    QString name = m_pDocTemplate ? m_pDocTemplate->GetDocString(CSingleDocTemplate::docName) : QString();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    m_pDocument->SetTitle(name);
}

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    if (!m_pDocument)
        return nullptr;
    const bool bFirst = m_pMainWnd == nullptr;
    // Asked before anything is touched, so that Cancel leaves the document as it was; the first
    // New or Open has nothing to save yet.
    if (!bFirst && !m_pDocument->SaveModified())
        return nullptr;
    if (path.isEmpty()) {
        SetDefaultTitle();
        if (!m_pDocument->OnNewDocument()) {
            if (bFirst)
                DestroyWindow();
            return nullptr;
        }
    } else {
        QString message;
        if (!m_pDocument->OnOpenDocument(path, message)) {
            m_pFrame->ShowFailure(message);
            if (bFirst) {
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
        // Only after a successful read, so a file that failed to open neither names the document
        // nor enters the recent list.
        m_pDocument->SetPathName(path);
        AddToRecentFileList(path);
    }
    UpdateViewAndFrame();
    m_pMainWnd = m_pFrame.get();
    return m_pDocument.get();
}

void CWinApp::UpdateViewAndFrame()
{
    if (CScrollView* view = m_pFrame->GetActiveView())
        view->OnInitialUpdate();
    m_pFrame->InitialUpdateFrame();
}
