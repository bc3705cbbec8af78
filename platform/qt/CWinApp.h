// The application role: start-up helpers, the one document template, the File New/Open
// commands, the command line, and the recent-file list kept in the settings.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CDocument;
class CFrameWnd;
class CSingleDocTemplate;

struct CCommandLineInfo {
    enum Shell { FileNew, FileOpen };
    Shell m_nShellCommand = FileNew;
    QString m_strFileName;
};

class CWinApp {
public:
    explicit CWinApp(const QString& appName);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance() = 0;
    // Application commands; true when handled.
    virtual bool OnCmdMsg(int nID);

    // Native widgets look three-dimensional already; kept for the start-up sequence.
    void Enable3dControls() { }
    // The organisation under which the settings (the recent-file list) are kept.
    void SetRegistryKey(const QString& key);
    void LoadStdProfileSettings(int nMaxMRU = 4);
    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    // Shell registration is done by installing the desktop entry and MIME type; nothing to do
    // at run time.
    void EnableShellOpen() { }
    void RegisterShellFileTypes(bool = true) { }

    // The first argument that is not an option names the file to open.
    static void ParseCommandLine(CCommandLineInfo& info, const QStringList& arguments);
    bool ProcessShellCommand(const CCommandLineInfo& info);

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    CDocument* OpenDocumentFile(const QString& path);

    void AddToRecentFileList(const QString& path);
    QStringList GetRecentFileList() const { return m_recentFiles; }

    QString m_pszAppName;
    QString m_pszRegistryKey;
    CFrameWnd* m_pMainWnd = nullptr;

private:
    void SaveRecentFileList() const;

    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    int m_nMaxMRU = 0;
    QStringList m_recentFiles;
};

// The one application object, or null before it is constructed.
CWinApp* AfxGetApp();
