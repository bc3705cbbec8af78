/*
 * Starts the application in a fixed order: settings, document template, the document with its
 * frame and view, then the command line, and the window is shown last. Each step that can fail
 * ends InitInstance with false before the window is shown. The menu handlers run modal dialogs
 * owned by the main window.
 */
#include "CTessarel4App.h"

#include "CAboutDlg.h"
#include "CFileDialog.h"
#include "CFrameWnd.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CTessarel4Doc.h"
#include "CTessarel4View.h"
#include "PatternFilters.h"

const char* const CTessarel4App::kDocString
    = "Tessarel4\n\nTessarel4\nTessarel Files (*.tsl)\n.tsl\nTessarel.Document\nTessarel4 Document";
const char* const CTessarel4App::kRegistryKey = "Local AppWizard-Generated Applications";

CTessarel4App::CTessarel4App(const QStringList& arguments)
    : CWinApp(QStringLiteral("Tessarel4"))
    , m_arguments(arguments)
{
}

bool CTessarel4App::InitInstance()
{
    Enable3dControls();
    SetRegistryKey(QString::fromLatin1(kRegistryKey));
    LoadStdProfileSettings(4);

    AddDocTemplate(std::make_unique<CSingleDocTemplate>(QString::fromLatin1(kDocString)));
    auto frame = std::make_unique<CMainFrame>();
    // The view becomes a child of the frame, which is why a plain pointer suffices. It has to be
    // created before the call below moves the frame out of its unique_ptr.
    auto* view = new CTessarel4View(frame.get());
    if (!CreateWindow(std::make_unique<CTessarel4Doc>(), std::move(frame), view))
        return false;

    EnableShellOpen();
    RegisterShellFileTypes(true);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo, m_arguments);
    // The new or opened document is in place before the window is first shown.
    if (!ProcessShellCommand(cmdInfo))
        return false;

    m_pMainWnd->show();
    m_pMainWnd->update();
    m_pMainWnd->DragAcceptFiles(true);
    return true;
}

void CTessarel4App::OnFileOpen()
{
    // Cancelling the dialog leaves the current document alone.
    CFileDialog dialog(true, QString(), QString(), OpenPatternFilters(), m_pMainWnd);
    if (dialog.DoModal())
        OpenDocumentFile(dialog.GetPathName());
}

void CTessarel4App::OnAppAbout()
{
    CAboutDlg aboutDlg(m_pMainWnd);
    aboutDlg.DoModal();
}
