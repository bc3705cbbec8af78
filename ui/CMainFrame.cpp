#include "CMainFrame.h"

#include "AppIcon.h"
#include "CCellGrid.h"
#include "CCmdUI.h"
#include "CDocument.h"
#include "CTessarel4View.h"
#include "CWinApp.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "ToolbarImages.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct PaneInfo {
    int id;
    const char* initialText;
};

const PaneInfo kIndicators[CMainFrame::kPaneCount] = {
    { ID_SEPARATOR, "Ready" },
    { ID_INDICATOR_CELL, "(     0,      0)" },
    { ID_INDICATOR_GENERATION, "0000000" },
    { ID_INDICATOR_DENSITY, "000.00%" },
    { ID_INDICATOR_TOPOLOGY, "PLAIN         " },
};

QString Format(const char* format, int a, int b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return QString::fromLatin1(text);
}

// The width of information pane `pane`: its initial text or the widest text it can show,
// whichever is wider, so the status line keeps still while the texts change.
int PaneWidth(const QFontMetrics& metrics, int pane)
{
    QChar digit = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d) {
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(digit))
            digit = QLatin1Char(d);
    }
    const auto digits = [digit](int n) { return QString(n, digit); };
    QStringList texts { QString::fromLatin1(kIndicators[pane].initialText) };
    switch (pane) {
    case 1: // "(%5d, %5d)" of cells below 32000
        texts << QStringLiteral("(%1, %1)").arg(digits(5));
        break;
    case 2: // "%9lld" of any 32-bit count and of 64-bit ones up to eleven digits
        texts << QLatin1Char('-') + digits(10);
        break;
    case 3: // "%2d.%03d%%" of 0 to 100 %
        texts << digits(3) + QLatin1Char('.') + digits(3) + QLatin1Char('%');
        break;
    case 4:
        for (const char* name : kTopologyNames)
            texts << QString::fromLatin1(name);
        break;
    default:
        break;
    }
    int width = 0;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width + 8;
}

} // namespace

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("MainFrame"));
    resize(800, 600);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame()
{
    setWindowIcon(AppIcon());
    return OnCreate() == 0;
}

int CMainFrame::OnCreate()
{
    CreateActions();
    CreateMenus();
    if (!CreateToolBar())
        return -1;
    if (!CreateStatusBar())
        return -1;
    return 0;
}

void CMainFrame::CreateActions()
{
    for (const CommandInfo& info : Commands()) {
        auto* action = new QAction(QString::fromLatin1(info.text), this);
        QString prompt = QString::fromLatin1(info.prompt);
        action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        QString tip = prompt.section(QLatin1Char('\n'), 1);
        action->setToolTip(tip.isEmpty() ? action->statusTip() : tip);
        action->setData(info.id);
        if (info.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut)));
        if (info.image >= 0)
            action->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(info.image))));
        action->setIconVisibleInMenu(false);
        int id = info.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        addAction(action); // shortcuts work while the menu bar is hidden too
        m_actions[id] = action;
    }
}

void CMainFrame::CreateMenus()
{
    for (const MenuInfo& info : Menus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(info.title));
        for (int id : info.items) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(m_actions.at(id));
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
}

bool CMainFrame::CreateToolBar()
{
    m_toolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    m_toolBar->setMovable(true);
    m_toolBar->setFloatable(true);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : ToolbarButtons()) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_actions.at(id));
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    for (int i = 0; i < kPaneCount; ++i) {
        auto* pane = new QLabel(QString::fromLatin1(kIndicators[i].initialText), m_statusBar);
        pane->setObjectName(QStringLiteral("Pane%1").arg(i));
        if (i == 0) {
            m_statusBar->addWidget(pane, 1);
        } else {
            pane->setFixedWidth(PaneWidth(pane->fontMetrics(), i));
            pane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_statusBar->addPermanentWidget(pane);
        }
        m_panes[i] = pane;
    }
    setStatusBar(m_statusBar);
    return true;
}

CTessarel4View* CMainFrame::GetView() const { return qobject_cast<CTessarel4View*>(GetActiveView()); }

QAction* CMainFrame::GetAction(int nID) const
{
    auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

QString CMainFrame::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < kPaneCount && m_panes[nIndex] ? m_panes[nIndex]->text() : QString();
}

void CMainFrame::SetPaneText(int nIndex, const QString& text)
{
    if (nIndex >= 0 && nIndex < kPaneCount && m_panes[nIndex])
        m_panes[nIndex]->setText(text);
}

void CMainFrame::UpdateStatus(std::optional<QPoint> cell, const CCellGrid* grid)
{
    if (!m_bShown)
        return;
    if (cell) {
        if (!grid)
            return;
        if (cell->x() >= 0 && cell->x() < grid->m_width && cell->y() >= 0 && cell->y() < grid->m_height)
            SetPaneText(1, Format("(%5d, %5d)", cell->x(), cell->y()));
    }
    if (!grid)
        return;
    SetPaneText(2, QString::asprintf("%9lld", static_cast<long long>(grid->m_generation)));
    double percent = grid->m_density * 100.0;
    SetPaneText(3,
        Format("%2d.%03d%%", static_cast<int>(std::trunc(percent)),
            static_cast<int>(std::trunc(grid->m_density * 100000.0)) % 1000));
    int topology = grid->m_topology;
    if (topology >= 0 && topology < kTopologyCount)
        SetPaneText(4, QString::fromLatin1(kTopologyNames[topology]));
}

void CMainFrame::UpdateCommandUI()
{
    CTessarel4View* view = GetView();
    for (auto& [id, action] : m_actions) {
        CCmdUI cmdUI(id, action);
        if (view && view->OnUpdateCmdUI(id, cmdUI))
            continue;
        // Commands the view does not govern are always available.
        cmdUI.Enable(true);
    }
}

void CMainFrame::OnCommand(int nID)
{
    // A command counts only if it is enabled now (a shortcut may be pressed on stale state).
    UpdateCommandUI();
    QAction* action = GetAction(nID);
    if (action && !action->isEnabled())
        return;
    bool handled = false;
    if (CTessarel4View* view = GetView())
        handled = view->OnCmdMsg(nID);
    if (!handled) {
        if (CDocument* doc = GetActiveDocument())
            handled = doc->OnCmdMsg(nID);
    }
    if (!handled)
        handled = OnCmdMsg(nID);
    if (!handled && AfxGetApp())
        AfxGetApp()->OnCmdMsg(nID);
    // Qt toggles checkable actions on trigger; the update puts back the state that counts.
    UpdateCommandUI();
}

void CMainFrame::InitialUpdateFrame()
{
    CFrameWnd::InitialUpdateFrame();
    // The toolbar shows the enabling and checks from the start, not from the first command.
    UpdateCommandUI();
}

bool CMainFrame::OnCmdMsg(int nID)
{
    switch (nID) {
    case ID_VIEW_TOOLBAR:
        m_toolBar->setVisible(!m_toolBar->isVisible());
        return true;
    case ID_VIEW_STATUS_BAR:
        m_statusBar->setVisible(!m_statusBar->isVisible());
        return true;
    default:
        return false;
    }
}

void CMainFrame::showEvent(QShowEvent* event)
{
    CFrameWnd::showEvent(event);
    OnShowWindow(true);
}

void CMainFrame::hideEvent(QHideEvent* event)
{
    CFrameWnd::hideEvent(event);
    OnShowWindow(false);
}

void CMainFrame::OnShowWindow(bool)
{
    // Set on hiding too, and never cleared: from the first show on the panes are live.
    m_bShown = true;
}
