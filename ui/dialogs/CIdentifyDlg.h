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
    // `area`: the rectangle Identify looked at, none for the whole grid.
    CIdentifyDlg(const CCellGrid& grid, const IdentifyResult& result, const std::optional<CellRect>& area,
        QWidget* parent = nullptr);

    // The pattern as the dialog shows it: one pixel a cell, before scaling.
    static QImage Thumbnail(const CCellGrid& grid, const std::optional<CellRect>& area);
};
