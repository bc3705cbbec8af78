/*
 * Draws the cell tiles in code, pixel by pixel, instead of loading bitmaps. LoadTileStrip turns a
 * resource id back into a cell size and asks TilePixel for each pixel of each state, then lays the
 * grid line over the second row.
 */
#include "TileStrips.h"

#include "CellTypes.h"
#include "CommandIds.h"

#include <initializer_list>

namespace {

constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kYellow = 0xffffff00;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kGrey = 0xff808080;
constexpr QRgb kLightGrey = 0xffc0c0c0;

// A disc filling the tile less its right column and bottom row.
bool InDisc(int px, int py, int c)
{
    if (c <= 2)
        return px == 0 && py == 0;
    const double r = (c - 1) / 2.0;
    const double dx = px + 0.5 - r;
    const double dy = py + 0.5 - r;
    // Pixel centres are compared with a circle slightly smaller than radius r, which trims the
    // corners. At c = 4, r is 1.5 and the limit 2: the corner pixel gives 1 + 1 = 2 and stays out,
    // an edge pixel gives 1 and is in, leaving a plus of five pixels.
    return dx * dx + dy * dy < r * r - 0.25;
}

QRgb TilePixel(int state, int px, int py, int c)
{
    switch (static_cast<CellState>(state)) {
    case Empty:
        return kBlack;
    case Newborn:
        return InDisc(px, py, c) ? kYellow : kBlack;
    case Survivor:
        return InDisc(px, py, c) ? kGreen : kBlack;
    case Wall:
        return kGrey;
    case WallLife: {
        if (c <= 2)
            return (px + py) % 2 == 0 ? kGreen : kGrey;
        // A centred square a quarter of the tile wide: at c = 8 it is 2 pixels wide and starts at
        // pixel 3.
        const int side = c / 4;
        const int first = (c - side) / 2;
        const bool inside = px >= first && px < first + side && py >= first && py < first + side;
        return inside ? kGreen : kGrey;
    }
    }
    return kBlack;
}

} // namespace

int TileStripResource(int cellSize)
{
    switch (cellSize) {
    case 2:
        return IDB_TILES2;
    case 4:
        return IDB_TILES4;
    case 8:
        return IDB_TILES8;
    case 16:
        return IDB_TILES16;
    case 32:
        return IDB_TILES32;
    default:
        return 0;
    }
}

QImage LoadTileStrip(int resourceId)
{
    int c = 0;
    for (int size : { 2, 4, 8, 16, 32 }) {
        if (TileStripResource(size) == resourceId)
            c = size;
    }
    if (c == 0)
        return QImage();
    QImage strip(kCellStateCount * c, 2 * c, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row) {
        for (int state = 0; state < kCellStateCount; ++state) {
            for (int py = 0; py < c; ++py) {
                // The offset is added after the cast, so it counts pixels, not bytes: state 2 at c
                // = 8 starts at pixel 16.
                QRgb* line = reinterpret_cast<QRgb*>(strip.scanLine(row * c + py)) + state * c;
                for (int px = 0; px < c; ++px) {
                    QRgb colour = TilePixel(state, px, py, c);
                    if (row == 1 && c > 2 && (px == c - 1 || py == c - 1))
                        colour = (px == c - 1 && py == c - 1) ? kBlack : kLightGrey;
                    line[px] = colour;
                }
            }
        }
    }
    return strip;
}

QImage PixelStrip()
{
    constexpr QRgb kWallLifeMean = 0xff40c040;
    const QRgb colours[kCellStateCount] = { kBlack, kYellow, kGreen, kGrey, kWallLifeMean };
    QImage strip(kCellStateCount, 2, QImage::Format_RGB32);
    for (int row = 0; row < 2; ++row)
        for (int state = 0; state < kCellStateCount; ++state)
            strip.setPixel(state, row, colours[state]);
    return strip;
}
