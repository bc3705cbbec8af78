// The main frame: menu bar, toolbar and five-pane status bar built from the command tables;
// the one place that dispatches commands (view, document, frame, application in turn) and the
// one update function that asks the view to enable and check them.
#pragma once

#include "CFrameWnd.h"

#include <QPoint>

#include <map>
#include <optional>

class CCellGrid;
class CTessarel4View;
class QAction;
class QLabel;
class QStatusBar;
class QToolBar;

class CMainFrame : public CFrameWnd {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 5;

    CMainFrame();
    ~CMainFrame() override;

    bool LoadFrame() override;
    // Builds the bars; 0 on success, -1 fails the frame.
    int OnCreate();

    // Writes panes 1 to 4 from the cell under the mouse (if given) and the grid; nothing
    // before the window was first shown.
    void UpdateStatus(std::optional<QPoint> cell, const CCellGrid* grid);
    // Runs every command's update handler on its action (menu item and toolbar button).
    void UpdateCommandUI();
    // The one dispatch of a triggered command.
    void OnCommand(int nID);
    bool OnCmdMsg(int nID) override;
    void InitialUpdateFrame() override;

    CTessarel4View* GetView() const;
    QAction* GetAction(int nID) const;
    QString GetPaneText(int nIndex) const;
    void SetPaneText(int nIndex, const QString& text);
    QToolBar* GetToolBar() const { return m_toolBar; }
    QStatusBar* GetStatusBar() const { return m_statusBar; }

    bool m_bShown = false;
    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnShowWindow(bool bShow);
    void CreateActions();
    void CreateMenus();
    bool CreateToolBar();
    bool CreateStatusBar();

    std::map<int, QAction*> m_actions;
    QLabel* m_panes[kPaneCount] = {};
};
