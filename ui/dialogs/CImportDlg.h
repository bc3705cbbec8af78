// The Import dialog: reads a text picture into the grid, sized to the picture plus the margins
// on every side, emptied, generation 0; a chunk equal to the life letters gives a Newborn cell.
#pragma once

#include "CExchangeDlg.h"

#include <QString>

class CCellGrid;

class CImportDlg : public CExchangeDlg {
    Q_OBJECT

public:
    explicit CImportDlg(CCellGrid* grid, QWidget* parent = nullptr);

    // True once the grid has been resized and cleared, even if placing the cells failed later:
    // the view must then lay itself out again whether the dialog ends with OK or not.
    bool GridChanged() const { return m_bGridChanged; }

protected Q_SLOTS:
    void OnOK() override;

private:
    CCellGrid* m_pGrid;
    QString m_strLife;
    bool m_bGridChanged = false;
};
