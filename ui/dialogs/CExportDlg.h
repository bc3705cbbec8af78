// The Export dialog: writes the grid, whole or cut to the rectangle of its live cells, as a text
// picture with the chosen letters. An existing file is replaced only by a complete export.
#pragma once

#include "CExchangeDlg.h"

#include <QString>

class CCellGrid;

class CExportDlg : public CExchangeDlg {
    Q_OBJECT

public:
    explicit CExportDlg(CCellGrid* grid, QWidget* parent = nullptr);

protected Q_SLOTS:
    void OnOK() override;

private:
    CCellGrid* m_pGrid;
    QString m_strLife;
    QString m_strSpace;
};
