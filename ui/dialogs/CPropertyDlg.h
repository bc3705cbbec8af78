// The Property dialog: the grid's size, topology and Born/Survive rule, and the view's cell
// size, play speed, skip count N and grid lines. It starts from the current values and changes
// the grid and the view's settings only when OK passes validation.
#pragma once

#include "CDialogBase.h"

#include <cstdint>

class CCellGrid;

class CPropertyDlg : public CDialogBase {
    Q_OBJECT

public:
    CPropertyDlg(CCellGrid* grid, int* cellSize, int* speedIndex, int* skipN, bool* drawLine,
        QWidget* parent = nullptr);

    // The values the combo boxes offer, by item.
    static constexpr int kCellSizes[5] = { 2, 4, 8, 16, 32 };

protected Q_SLOTS:
    void OnOK() override;
    void OnDefault();

private:
    void BuildControls();
    void OnInitDialog();

    CCellGrid* m_pGrid;
    int* m_pCellSize;
    int* m_pSpeedIndex;
    int* m_pSkipN;
    bool* m_pDrawLine;
    std::int32_t m_nSizeX = 0;
    std::int32_t m_nSizeY = 0;
    std::int32_t m_nSkipN = 0;
};
