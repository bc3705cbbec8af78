// The Random Input Grid dialog: a percentage chosen on a trackbar; OK fills every cell of the
// grid, walls included, with Newborn at that chance and Empty otherwise; or, when given a
// rectangle (Edit > Fill Random), only the cells of that rectangle (see FillRandomInside).
#pragma once

#include "CDialogBase.h"
#include "CellRect.h"

#include <QString>

#include <optional>

class CCellGrid;
class QSlider;

class CRandomInputDlg : public CDialogBase {
    Q_OBJECT

public:
    explicit CRandomInputDlg(
        CCellGrid* grid, QWidget* parent = nullptr, std::optional<CellRect> inside = std::nullopt);

protected Q_SLOTS:
    void OnOK() override;

private:
    // The percentage text follows the thumb, whichever way it moved.
    void OnSliderPosition(int position);

    CCellGrid* m_pGrid;
    std::optional<CellRect> m_inside;
    QSlider* m_slider;
    QString m_strPercent;
};
