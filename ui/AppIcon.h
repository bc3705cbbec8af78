// The program's icon, drawn at any size: a dark board with a glider of yellow and green cells.
#pragma once

#include <QIcon>
#include <QImage>

QImage AppIconImage(int size);
// 16, 32, 48 and 64 pixels.
QIcon AppIcon();
