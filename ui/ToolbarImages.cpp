/*
 * Paints the toolbar pictures with QPainter into one transparent strip, from which single images
 * are cut. Each drawing function works in the coordinates of its own picture, with (0, 0) at the
 * top left; ToolbarStrip moves the origin before the call. They set the pen and brush they need
 * and leave them changed, relying on the caller's save and restore.
 */
#include "ToolbarImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kYellow(255, 255, 0);
const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 255, 0);
const QColor kDarkGreen(0, 128, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kTeal(0, 128, 128);

void DrawPage(QPainter& p)
{
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawPolygon(QPolygon({ QPoint(3, 1), QPoint(9, 1), QPoint(12, 4), QPoint(12, 13), QPoint(3, 13) }));
    p.drawPolyline(QPolygon({ QPoint(9, 1), QPoint(9, 4), QPoint(12, 4) }));
}

void DrawFolder(QPainter& p)
{
    p.setPen(kBlack);
    p.setBrush(kYellow);
    p.drawPolygon(
        QPolygon({ QPoint(1, 3), QPoint(5, 3), QPoint(6, 4), QPoint(11, 4), QPoint(11, 12), QPoint(1, 12) }));
    // The open front is painted after the back so that it covers the back's lower part.
    p.setBrush(kOlive);
    p.drawPolygon(QPolygon({ QPoint(3, 7), QPoint(15, 7), QPoint(12, 12), QPoint(1, 12) }));
}

void DrawFloppy(QPainter& p)
{
    p.setPen(kBlack);
    p.setBrush(kNavy);
    p.drawRect(1, 1, 13, 12);
    p.setBrush(kWhite);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(kLightGrey);
    p.drawRect(4, 9, 7, 4);
    p.fillRect(9, 10, 1, 2, kNavy);
}

void DrawDisc(QPainter& p, const QColor& colour, QRect box)
{
    p.setPen(kBlack);
    p.setBrush(colour);
    p.drawEllipse(box);
}

void DrawCircularArrow(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This arc
    // starts at the top and runs 270 degrees to the right side, leaving the upper right quarter
    // open; the head at the top points right into that gap.
    p.drawArc(QRect(2, 2, 11, 11), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygon({ QPoint(7, 0), QPoint(11, 3), QPoint(7, 6) }));
}

void DrawLetterN(QPainter& p)
{
    p.setPen(QPen(kBlack, 1));
    p.drawLine(6, 5, 6, 10);
    p.drawLine(6, 5, 9, 10);
    p.drawLine(9, 5, 9, 10);
}

void DrawChasingArrows(QPainter& p)
{
    p.setPen(QPen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    // Two arcs of 120 degrees, from 30 to 150 and from 210 to 330, leave gaps of 60 degrees at the
    // left and right for the arrow heads.
    p.drawArc(QRect(2, 2, 11, 11), 30 * 16, 120 * 16);
    p.drawArc(QRect(2, 2, 11, 11), 210 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygon({ QPoint(0, 5), QPoint(5, 5), QPoint(2, 9) }));
    p.drawPolygon(QPolygon({ QPoint(10, 9), QPoint(15, 9), QPoint(13, 5) }));
}

void DrawQuestionMark(QPainter& p)
{
    p.setPen(QPen(kOlive, 1));
    p.setBrush(kYellow);
    // A hook and a dot, outlined so the yellow stands out on a light toolbar.
    QPainterPath hook;
    hook.moveTo(4, 5);
    hook.cubicTo(4, 0, 12, 0, 12, 5);
    hook.cubicTo(12, 7, 9, 7, 9, 10);
    hook.lineTo(7, 10);
    hook.cubicTo(7, 6, 10, 6, 10, 4);
    hook.cubicTo(10, 2, 6, 2, 6, 5);
    hook.closeSubpath();
    p.drawPath(hook);
    p.drawRect(7, 11, 2, 2);
}

} // namespace

QImage ToolbarStrip()
{
    QImage strip(kToolbarImageWidth * kToolbarImageCount, kToolbarImageHeight, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the strip must be cleared before anything is drawn.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kToolbarImageCount; ++i) {
        p.save();
        // The clip is set after the move, so it is in the picture's own coordinates and keeps
        // strokes out of the neighbouring pictures.
        p.translate(i * kToolbarImageWidth, 0);
        p.setClipRect(0, 0, kToolbarImageWidth, kToolbarImageHeight);
        switch (i) {
        case 0:
            DrawPage(p);
            break;
        case 1:
            DrawFolder(p);
            break;
        case 2:
            DrawFloppy(p);
            break;
        case 3:
            DrawDisc(p, kGreen, QRect(2, 1, 11, 11));
            break;
        case 4:
            p.fillRect(2, 1, 12, 12, kGrey);
            break;
        case 5:
            p.fillRect(2, 1, 12, 12, kGrey);
            DrawDisc(p, kGreen, QRect(5, 4, 5, 5));
            break;
        case 6:
            DrawCircularArrow(p, kDarkGreen);
            break;
        case 7:
            DrawCircularArrow(p, kTeal);
            DrawLetterN(p);
            break;
        case 8:
            DrawChasingArrows(p);
            break;
        case 9:
            DrawQuestionMark(p);
            break;
        }
        p.restore();
    }
    return strip;
}

QImage ToolbarImage(int index)
{
    // The strip is drawn once, on the first call, and kept for later ones. An index outside 0 to 9
    // gives a fully transparent image, as QImage::copy fills the area beyond the strip with zeros.
    static const QImage strip = ToolbarStrip();
    return strip.copy(index * kToolbarImageWidth, 0, kToolbarImageWidth, kToolbarImageHeight);
}
