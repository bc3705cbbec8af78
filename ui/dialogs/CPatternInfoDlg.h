// File > Pattern Info: the pattern's name, author and comments as its file gave them, and the
// format it came in; read only.
#pragma once

#include "CDialogBase.h"

struct PatternInfo;
struct SaveFormat;

class CPatternInfoDlg : public CDialogBase {
    Q_OBJECT

public:
    CPatternInfoDlg(const PatternInfo& info, SaveFormat format, QWidget* parent = nullptr);
};
