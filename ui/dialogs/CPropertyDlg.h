// The Property dialog: the grid's size, topology and Born/Survive rule, and the view's cell
// size, play speed, skip count N and grid lines. It starts from the current values and changes
// the grid and the view's settings only when OK passes validation. The rule shows twice, as the
// eighteen check boxes and as text ("B3/S23"), each following the other as it changes.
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
    // The text from the boxes; the boxes from the text when it is a rule ParseRule reads.
    void OnRuleBoxToggled();
    void OnRuleTextEdited();

    CCellGrid* m_pGrid;
    int* m_pCellSize;
    int* m_pSpeedIndex;
    int* m_pSkipN;
    bool* m_pDrawLine;
    std::int32_t m_nSizeX = 0;
    std::int32_t m_nSizeY = 0;
    std::int32_t m_nSkipN = 0;
    bool m_bSyncingRule = false; // one side of the rule is being set from the other
};
