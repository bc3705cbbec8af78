// The answer of Identify: its "key: value" lines and a thumbnail of the pattern as the grid
// holds it now (its occupied cells, at most 128 x 128 of them from the top left).
#pragma once

#include "CDialogBase.h"

#include <QImage>

class CCellGrid;
struct IdentifyResult;

class CIdentifyDlg : public CDialogBase {
    Q_OBJECT

public:
    CIdentifyDlg(const CCellGrid& grid, const IdentifyResult& result, QWidget* parent = nullptr);

    // The pattern as the dialog shows it: one pixel a cell, before scaling.
    static QImage Thumbnail(const CCellGrid& grid);
};
