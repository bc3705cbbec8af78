// Build step: writes the program's icon as PNG files for the desktop's icon theme, one
// folder per size: <out>/<n>x<n>/tessarel.png.
#include "AppIcon.h"

#include <QDir>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        const QString folder = QStringLiteral("%1/%2x%2").arg(out).arg(size);
        const QString file = folder + QStringLiteral("/tessarel.png");
        if (!QDir().mkpath(folder) || !AppIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
