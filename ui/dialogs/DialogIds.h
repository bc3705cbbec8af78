// Resource numbers of the dialog templates and of their controls. The numbers are fixed: tests
// and the dialogs find a control by them (the "id" property) or by the name (objectName).
#pragma once

enum DialogId : int {
    IDD_MOVE = 135,
    IDD_PROPERTY = 139,
    IDD_RANDOM_INPUT = 141,
    IDD_IMPORT = 144,
    IDD_EXPORT = 145,
};

enum ControlId : int {
    IDC_STATIC = -1,
    IDOK = 1,
    IDCANCEL = 2,
    IDC_X_AXIS = 1000,
    IDC_Y_AXIS = 1001,
    IDC_SKIP_N = 1002,
    IDC_RANDOM_SLIDER = 1002,
    IDC_RANDOM_PERCENT = 1003,
    IDC_TOPOLOGY_PLAIN = 1005,
    IDC_TOPOLOGY_TORUS = 1006,
    IDC_TOPOLOGY_PILLER_LR = 1007,
    IDC_TOPOLOGY_PILLER_UD = 1008,
    IDC_TOPOLOGY_MOBIUS_LR = 1009,
    IDC_TOPOLOGY_MOBIUS_UD = 1010,
    IDC_TOPOLOGY_KLEIN_LR = 1011,
    IDC_TOPOLOGY_KLEIN_UD = 1012,
    IDC_BORN_0 = 1013, // 1013 + i: Be Born i
    IDC_SURVIVE_0 = 1022, // 1022 + i: Existens i
    IDC_DEFAULT = 1031,
    IDC_PIXEL_SIZE = 1032,
    IDC_PLAY_SPEED = 1033,
    IDC_DRAW_LINE = 1034,
    IDC_FILE = 1035,
    IDC_REFERENCE = 1036,
    IDC_LR_MARGIN = 1037,
    IDC_TB_MARGIN = 1038,
    IDC_SPACE_LETTER = 1038,
    IDC_LIFE_LETTER = 1039,
    IDC_CUT_MARGIN = 1040,
};
