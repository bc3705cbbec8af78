// The main frame: menu bar, toolbar and five-pane status bar built from the command tables,
// each action connected to its row's handler; the one update function that asks the view to
// enable and check them; the document's Save and Save As (choosing the format, asking before
// one that would lose part of the grid), Pattern Info, and opening dropped files.
#pragma once

#include "CFrameWnd.h"

#include <QPoint>

#include <map>
#include <optional>

class CCellGrid;
class CPopulationGraph;
class CTessarel4Doc;
class CTessarel4View;
struct CommandInfo;
struct SaveFormat;
class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QSpinBox;
class QStatusBar;
class QToolBar;

class CMainFrame : public CFrameWnd {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 5;
    // The sixth pane, after the five: the live cells of the grid.
    static constexpr int kPopulationPane = 5;

    CMainFrame();
    ~CMainFrame() override;

    bool LoadFrame() override;
    // Builds the bars; 0 on success, -1 fails the frame.
    int OnCreate();

    // Writes panes 1 to 4 from the cell under the mouse (if given) and the grid, and the
    // population pane from the view when it is the view's grid; nothing before the window was
    // first shown.
    void UpdateStatus(std::optional<QPoint> cell, const CCellGrid* grid);
    // Runs every command's update rule on its action (menu item and toolbar button): after
    // each command, when a menu opens, and when the grid's worker is done.
    void UpdateCommandUI();
    void InitialUpdateFrame() override;

    // The frame's commands.
    void OnFileSave();
    void OnFileSaveAs();
    void OnFilePatternInfo();
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnHelpShortcuts();
    void OnViewPopulationGraph();

    CTessarel4View* GetView() const;
    QAction* GetAction(int nID) const;
    QString GetPaneText(int nIndex) const;
    void SetPaneText(int nIndex, const QString& text);
    QToolBar* GetToolBar() const { return m_toolBar; }
    QDockWidget* GetGraphDock() const { return m_graphDock; }
    CPopulationGraph* GetGraph() const { return m_graph; }
    QComboBox* GetSpeedControl() const { return m_speedControl; }
    QSpinBox* GetSkipControl() const { return m_skipControl; }
    QStatusBar* GetStatusBar() const { return m_statusBar; }

    bool m_bShown = false;
    QStatusBar* m_statusBar = nullptr;
    QToolBar* m_toolBar = nullptr;

protected:
    // The same path as File Open after its dialog, whatever the Open command's state.
    void OnDropFiles(const QStringList& paths) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnShowWindow(bool bShow);
    void CreateActions();
    // Connects the action to `handler` of the object found by `receiver` when it is triggered.
    template <typename T, typename Receiver>
    void Connect(QAction* action, const CommandInfo& info, void (T::*handler)(), Receiver receiver);
    // The command's rule, as its action shows it after the next update; refused commands do
    // nothing however they arrive (a shortcut, a button not yet refreshed).
    bool IsCommandEnabled(const CommandInfo& info) const;
    void ReportSave(bool bSaved, const QString& message);
    CTessarel4Doc* GetDocument() const;
    // Asks first when the format cannot hold all the grid has; writes nothing on No.
    void SaveDocumentAs(CTessarel4Doc& doc, const QString& path, SaveFormat format);
    void CreateMenus();
    bool CreateToolBar();
    bool CreateStatusBar();
    void CreateGraphDock();
    void CreateSpeedControl();

    std::map<int, QAction*> m_actions;
    QLabel* m_panes[kPaneCount + 1] = {};
    QDockWidget* m_graphDock = nullptr;
    CPopulationGraph* m_graph = nullptr;
    QComboBox* m_speedControl = nullptr;
    QSpinBox* m_skipControl = nullptr;
};
