// The Random Input Grid dialog: a percentage chosen on a trackbar; OK fills every cell of the
// grid, walls included, with Newborn at that chance and Empty otherwise.
#pragma once

#include "CDialogBase.h"

#include <QString>

class CCellGrid;
class QSlider;

class CRandomInputDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CRandomInputDlg(CCellGrid* grid, QWidget* parent = nullptr);

protected Q_SLOTS:
    void OnOK() override;

private:
    // The percentage text follows the thumb, whichever way it moved.
    void OnSliderPosition(int position);

    CCellGrid* m_pGrid;
    QSlider* m_slider;
    QString m_strPercent;
};
