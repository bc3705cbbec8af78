#include "CTessarel4App.h"

#include "CAboutDlg.h"
#include "CFrameWnd.h"
#include "CMainFrame.h"
#include "CSingleDocTemplate.h"
#include "CTessarel4Doc.h"
#include "CTessarel4View.h"
#include "CommandIds.h"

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

    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        QString::fromLatin1(kDocString), [] { return std::make_unique<CTessarel4Doc>(); },
        [] { return std::make_unique<CMainFrame>(); },
        [](CFrameWnd* frame) { return new CTessarel4View(frame); }));

    EnableShellOpen();
    RegisterShellFileTypes(true);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo, m_arguments);
    if (!ProcessShellCommand(cmdInfo))
        return false;

    m_pMainWnd->show();
    m_pMainWnd->update();
    m_pMainWnd->DragAcceptFiles(true);
    return true;
}

bool CTessarel4App::OnCmdMsg(int nID)
{
    switch (nID) {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_APP_EXIT:
        OnAppExit();
        return true;
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    default:
        return false;
    }
}

void CTessarel4App::OnAppAbout()
{
    CAboutDlg aboutDlg(m_pMainWnd);
    aboutDlg.DoModal();
}
