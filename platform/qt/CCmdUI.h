// The command-user-interface object handed to update handlers: one per command, applied to
// the command's action, so its menu item and toolbar button change together.
#pragma once

class QAction;
class QString;

class CCmdUI {
public:
    CCmdUI(int nID, QAction* pAction);

    void Enable(bool bOn = true);
    // 0 unchecked, 1 checked. The action is checkable only while it is checked, so an
    // unchecked item shows no check box.
    void SetCheck(int nCheck = 1);
    // The menu text, mnemonic and tab-separated shortcut text included.
    void SetText(const char* text);
    void SetText(const QString& text);

    int m_nID;
    QAction* m_pAction;
    bool m_bEnabled = true; // as the last Enable left it, with or without an action
};
