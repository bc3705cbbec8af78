// The application: start-up and the application's commands (New, Open, Exit, About,
// Keyboard Shortcuts).
#pragma once

#include "CWinApp.h"

#include <QStringList>

class CTessarel4App : public CWinApp {
public:
    // The title is string 57344, "Tessarel4"; the arguments are the command line.
    explicit CTessarel4App(const QStringList& arguments);

    // Builds the one document, frame and view, then runs the command line's New or Open.
    bool InitInstance() override;
    // File Open with a filter for every format the readers know ("All patterns" first).
    void OnFileOpen();
    void OnAppAbout();

    static const char* const kDocString;
    static const char* const kRegistryKey;

private:
    QStringList m_arguments;
};
