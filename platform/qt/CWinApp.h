// The application role: start-up helpers, the one document and frame, the File New/Open
// commands, the command line, and the recent-file list kept in the settings.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CDocument;
class CFrameWnd;
class CScrollView;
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
    // An empty path makes a new document, else opens that file; a failure is shown by the
    // frame and gives null, as does Cancel when asked whether to save a modified document. A failed first New
    // or Open leaves no window behind, a later failure keeps the document (untitled and laid out again when
    // the failed read had already changed it).
    CDocument* OpenDocumentFile(const QString& path);

    void AddToRecentFileList(const QString& path);
    QStringList GetRecentFileList() const { return m_recentFiles; }

    QString m_pszAppName;
    QString m_pszRegistryKey;
    // The frame once the first New or Open succeeded, else null.
    CFrameWnd* m_pMainWnd = nullptr;

protected:
    // Takes the one document and frame and the frame's view, joins them and builds the frame's
    // bars. False, with nothing kept, when the frame cannot be built.
    bool CreateWindow(
        std::unique_ptr<CDocument> pDocument, std::unique_ptr<CFrameWnd> pFrame, CScrollView* pView);

private:
    void DestroyWindow();
    void SetDefaultTitle();
    // The view's layout and the frame's command states, after a New or an Open.
    void UpdateViewAndFrame();
    void SaveRecentFileList() const;

    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    // The frame goes before the document: the view it holds points at the document.
    std::unique_ptr<CDocument> m_pDocument;
    std::unique_ptr<CFrameWnd> m_pFrame;
    int m_nMaxMRU = 0;
    QStringList m_recentFiles;
};

// The one application object, or null before it is constructed.
CWinApp* AfxGetApp();
