/*
 * Shows the identification text beside a small picture of the pattern. Thumbnail finds the
 * rectangle with ShownArea and draws it with Picture, while the constructor calls Picture with a
 * rectangle found beforehand and so avoids that search. The dialog keeps the finished pixmap, not
 * the grid, so later changes to the grid do not show.
 */
#include "CIdentifyDlg.h"

#include "CCellGrid.h"
#include "CommandIds.h"
#include "GridCells.h"
#include "Identify.h"
#include "RectOps.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace {
constexpr int kThumbnailCells = 128;
constexpr int kThumbnailPixels = 128;
}

CIdentifyDlg::CIdentifyDlg(const CCellGrid& grid, const IdentifyResult& result,
    const std::optional<CellRect>& shown, QWidget* parent)
    : CDialogBase(IDD_IDENTIFY, QStringLiteral("Identify"), 260, 120, parent)
{
    auto* picture = AddControl(new QLabel, IDC_IDENTIFY_PICTURE, "IDC_IDENTIFY_PICTURE", 8, 8, 90, 90);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::Box);
    const QImage image = Picture(grid, shown);
    // Without a rectangle the image is null and the label stays empty; the division below then
    // never sees a zero side.
    if (!image.isNull()) {
        const int side = std::max(image.width(), image.height());
        // Whole factors keep the cells square and equal: a 30 x 12 pattern gets 128 / 30 = 4 and
        // becomes 120 x 48 pixels.
        const int scale = std::max(1, kThumbnailPixels / side);
        picture->setPixmap(QPixmap::fromImage(image.scaled(image.size() * scale)));
    }
    auto* text = AddControl(new QLabel, IDC_IDENTIFY_TEXT, "IDC_IDENTIFY_TEXT", 106, 8, 148, 90);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setText(QString::fromStdString(IdentifyText(result)).trimmed());
    AddOkCancel(150, 100, 204, 100, 50, 15);
    // There is nothing to cancel, so only OK is shown.
    GetDlgItem(IDCANCEL)->hide();
    GetDlgItem(IDOK)->setFocus(Qt::OtherFocusReason);
}

std::optional<CellRect> CIdentifyDlg::ShownArea(const CCellGrid& grid, const std::optional<CellRect>& area)
{
    return area ? LiveRectInside(grid, *area) : OccupiedRect(grid);
}

QImage CIdentifyDlg::Thumbnail(const CCellGrid& grid, const std::optional<CellRect>& area)
{
    return Picture(grid, ShownArea(grid, area));
}

QImage CIdentifyDlg::Picture(const CCellGrid& grid, const std::optional<CellRect>& rect)
{
    if (!rect)
        return {};
    // Both edges belong to the rectangle, hence the + 1: left 5 and right 7 make 3 columns.
    const int width = std::min(rect->right - rect->left + 1, kThumbnailCells);
    const int height = std::min(rect->bottom - rect->top + 1, kThumbnailCells);
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const CellState state = grid.GetCell(rect->left + x, rect->top + y);
            const QRgb colour = IsLive(state) ? qRgb(0, 0, 0)
                : state == Wall               ? qRgb(128, 128, 128)
                                              : qRgb(255, 255, 255);
            image.setPixel(x, y, colour);
        }
    }
    return image;
}
