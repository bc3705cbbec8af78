// The Move dialog: an offset (columns right, rows down) by which OK shifts the grid once on its
// topology.
#pragma once

#include "CDialogBase.h"

#include <cstdint>

class CCellGrid;

class CMoveDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CMoveDlg(CCellGrid* grid, QWidget* parent = nullptr);
    // The offset OK applied.
    std::int32_t MoveX() const { return m_nMoveX; }
    std::int32_t MoveY() const { return m_nMoveY; }

    static constexpr int kMaxOffset = 32000;

protected Q_SLOTS:
    void OnOK() override;

private:
    CCellGrid* m_pGrid;
    std::int32_t m_nMoveX = 0;
    std::int32_t m_nMoveY = 0;
};
