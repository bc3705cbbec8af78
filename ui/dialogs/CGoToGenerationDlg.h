// Go To Generation: a generation to run the grid to, absolute ("1000000") or relative to the
// current one ("+500"). OK passes only a number the run can reach: not before the current
// generation and within the 64-bit count.
#pragma once

#include "CDialogBase.h"

#include <cstdint>

class CGoToGenerationDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CGoToGenerationDlg(std::int64_t current, QWidget* parent = nullptr);

    // The generation to go to, once OK passed.
    std::int64_t Target() const { return m_nTarget; }

protected Q_SLOTS:
    void OnOK() override;

private:
    std::int64_t m_nCurrent;
    std::int64_t m_nTarget;
};
