#include "CSaveFile.h"
#include "CTessarel4App.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A save cut short by Ctrl-C or a logout leaves no temporary file beside the document.
    CSaveFile::RemoveTemporariesOnSignals();
    QApplication qapp(argc, argv);
    // After QApplication, which the windows need, and destroyed before it.
    CTessarel4App theApp(QApplication::arguments());
    if (!theApp.InitInstance())
        return 1;
    return QApplication::exec();
}
