#include "CTessarel4App.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    // After QApplication, which the windows need, and destroyed before it.
    CTessarel4App theApp(QApplication::arguments());
    if (!theApp.InitInstance())
        return 1;
    return QApplication::exec();
}
