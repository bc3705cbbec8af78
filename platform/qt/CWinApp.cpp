#include "CWinApp.h"

#include "CFileDialog.h"
#include "CFrameWnd.h"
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
    m_pDocTemplate.reset();
    if (g_pApp == this)
        g_pApp = nullptr;
}

bool CWinApp::OnCmdMsg(int) { return false; }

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
    if (m_pMainWnd)
        m_pMainWnd->close();
    QCoreApplication::quit();
}

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    if (!m_pDocTemplate)
        return nullptr;
    CDocument* doc = m_pDocTemplate->OpenDocumentFile(path);
    m_pMainWnd = m_pDocTemplate->GetFrame();
    return doc;
}
