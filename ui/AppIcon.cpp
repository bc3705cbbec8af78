/*
 * Draws the icon from measures relative to its size, so each size is painted afresh rather than
 * scaled from one bitmap.
 */
#include "AppIcon.h"

#include <QPainter>

QImage AppIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, size > 16);
    const double cell = size / 4.0;
    p.fillRect(QRectF(0, 0, size, size), QColor(0, 0, 0));
    p.setPen(QPen(QColor(128, 128, 128), std::max(1.0, size / 32.0)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
    // A glider: three survivors on the bottom row, two newborn cells above.
    const struct {
        int x, y;
        QColor colour;
    } cells[] = {
        { 2, 0, QColor(255, 255, 0) },
        { 3, 1, QColor(255, 255, 0) },
        { 1, 2, QColor(0, 255, 0) },
        { 2, 2, QColor(0, 255, 0) },
        { 3, 2, QColor(0, 255, 0) },
    };
    p.setPen(Qt::NoPen);
    for (const auto& c : cells) {
        p.setBrush(c.colour);
        // Each circle is centred on a crossing of the quarter lines, not inside a square, which
        // centres the 3 x 3 glider on the board: at size 32 the cell (2, 0) spans 12.8 to 19.2
        // across and 4.8 to 11.2 down.
        p.drawEllipse(
            QRectF((c.x - 0.5) * cell + cell * 0.1, (c.y + 0.5) * cell + cell * 0.1, cell * 0.8, cell * 0.8));
    }
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : { 16, 32, 48, 64 })
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}
