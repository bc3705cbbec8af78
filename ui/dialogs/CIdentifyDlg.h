// The answer of Identify: its "key: value" lines and a thumbnail of the pattern as the grid
// holds it now (the occupied cells of the area identified, the selection or the whole grid; at
// most 128 x 128 of them from the top left).
#pragma once

#include "CDialogBase.h"

#include "CellRect.h"

#include <QImage>

#include <optional>

class CCellGrid;
struct IdentifyResult;

class CIdentifyDlg : public CDialogBase {
    Q_OBJECT

public:
    // `shown`: the live cells' rectangle to show, ShownArea of the area identified.
    CIdentifyDlg(const CCellGrid& grid, const IdentifyResult& result, const std::optional<CellRect>& shown,
        QWidget* parent = nullptr);

    // The live cells' rectangle inside `area` (none: the whole grid), which the thumbnail shows. It
    // reads the whole area: on a big grid, work for the worker that identified the pattern.
    static std::optional<CellRect> ShownArea(const CCellGrid& grid, const std::optional<CellRect>& area);
    // The pattern as the dialog shows it: one pixel a cell, before scaling.
    static QImage Thumbnail(const CCellGrid& grid, const std::optional<CellRect>& area);
    // The same, of the cells of `rect` (at most 128 x 128 from its top left).
    static QImage Picture(const CCellGrid& grid, const std::optional<CellRect>& rect);
};
