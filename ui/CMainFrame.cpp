#include "CMainFrame.h"

#include "AfxMessageBox.h"
#include "AppIcon.h"
#include "CCellGrid.h"
#include "CCmdUI.h"
#include "CDocument.h"
#include "CFileDialog.h"
#include "CPatternInfoDlg.h"
#include "CPopulationGraph.h"
#include "CShortcutsDlg.h"
#include "CTessarel4App.h"
#include "CTessarel4Doc.h"
#include "CTessarel4View.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "PatternFilters.h"
#include "ToolbarImages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <variant>

namespace {

struct PaneInfo {
    int id;
    const char* initialText;
};

const PaneInfo kIndicators[CMainFrame::kPaneCount + 1] = {
    { ID_SEPARATOR, "Ready" },
    { ID_INDICATOR_CELL, "(     0,      0)" },
    { ID_INDICATOR_GENERATION, "0000000" },
    { ID_INDICATOR_DENSITY, "000.00%" },
    { ID_INDICATOR_TOPOLOGY, "PLAIN         " },
    { ID_INDICATOR_POPULATION, "Pop 0" },
};

QString PopulationText(std::int64_t live) { return QStringLiteral("Pop %1").arg(live); }

// The speed control's entries by speed level (CTessarel4View::SpeedLevel).
QString SpeedText(int level)
{
    static const char* const kIntervals[] = { "4000 ms", "2000 ms", "500 ms", "100 ms", "50 ms" };
    if (level < 5)
        return QString::fromLatin1(kIntervals[level]);
    return QStringLiteral("50 ms x%1").arg(1 << (level - 4));
}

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
    case CMainFrame::kPopulationPane: // every cell of a 32000 x 32000 grid
        texts << QStringLiteral("Pop ") + digits(10);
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

CMainFrame::~CMainFrame()
{
    // The dock hides while the window's children go, after this object has become a QWidget.
    if (m_graphDock)
        disconnect(m_graphDock, nullptr, this, nullptr);
}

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
    CreateSpeedControl();
    CreateGraphDock();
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
        if (info.shortcut) // "Ctrl+Z; Alt+Backspace": the first is the one the menu shows
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(info.shortcut)));
        if (info.image >= 0)
            action->setIcon(QIcon(QPixmap::fromImage(ToolbarImage(info.image))));
        action->setIconVisibleInMenu(false);
        std::visit(
            [&](auto handler) {
                using Handler = decltype(handler);
                if constexpr (std::is_same_v<Handler, void (CTessarel4View::*)()>)
                    Connect(action, info, handler, [this] { return GetView(); });
                else if constexpr (std::is_same_v<Handler, void (CMainFrame::*)()>)
                    Connect(action, info, handler, [this] { return this; });
                else
                    Connect(action, info, handler, [] { return static_cast<CTessarel4App*>(AfxGetApp()); });
            },
            info.handler);
        addAction(action); // shortcuts work while the menu bar is hidden too
        m_actions[info.id] = action;
    }
}

template <typename T, typename Receiver>
void CMainFrame::Connect(QAction* action, const CommandInfo& info, void (T::*handler)(), Receiver receiver)
{
    connect(action, &QAction::triggered, this, [this, &info, handler, receiver] {
        // The commands that wait while the grid runs change the grid or the document: they wait
        // for a tick still on the worker. The run's own commands go ahead.
        CTessarel4View* view = GetView();
        if (view
            && (info.update == &CTessarel4View::OnUpdateGeneral
                || info.update == &CTessarel4View::OnUpdateTempLoad
                || info.update == &CTessarel4View::OnUpdateEditUndo
                || info.update == &CTessarel4View::OnUpdateEditRedo
                || info.update == &CTessarel4View::OnUpdateSelection
                || info.update == &CTessarel4View::OnUpdateSelectionOrPaste || info.undo.kind != UndoKind::None))
            view->WaitForWork();
        T* object = receiver();
        if (object && IsCommandEnabled(info)) {
            // A row with an undo kind is one step of the history, recorded around its handler.
            const bool bStep = view && info.undo.kind != UndoKind::None;
            if (!bStep || view->BeginUndoStep(info.undo)) {
                (object->*handler)();
                if (bStep)
                    view->EndUndoStep();
            }
        }
        // The rules read the run flag, the input state and the saved copy; and Qt toggles a
        // checkable action on trigger, so the update also puts back the check that counts.
        UpdateCommandUI();
    });
}

bool CMainFrame::IsCommandEnabled(const CommandInfo& info) const
{
    const CTessarel4View* view = GetView();
    if (view && view->IsWorkBlocking())
        return false;
    if (!info.update || !view)
        return true;
    CCmdUI rule(info.id, nullptr);
    (view->*info.update)(rule);
    return rule.m_bEnabled;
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
    for (int i = 0; i <= kPopulationPane; ++i) {
        auto* pane = new QLabel(QString::fromLatin1(kIndicators[i].initialText), m_statusBar);
        pane->setObjectName(QStringLiteral("Pane%1").arg(i));
        if (i == 0) {
            m_statusBar->addWidget(pane, 1);
        } else if (i == kPopulationPane) {
            // The newest pane gives way in a narrow window rather than widen it: the frame keeps
            // the smallest width it had with five.
            pane->setMaximumWidth(PaneWidth(pane->fontMetrics(), i));
            pane->setMinimumWidth(1);
            pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            pane->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_statusBar->addPermanentWidget(pane);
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
    return nIndex >= 0 && nIndex <= kPopulationPane && m_panes[nIndex] ? m_panes[nIndex]->text() : QString();
}

void CMainFrame::SetPaneText(int nIndex, const QString& text)
{
    if (nIndex >= 0 && nIndex <= kPopulationPane && m_panes[nIndex])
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
    if (const CTessarel4View* view = GetView(); view && view->GetGrid() == grid)
        SetPaneText(kPopulationPane, PopulationText(view->Population()));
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
    const CTessarel4View* view = GetView();
    const bool bBlocked = view && view->IsWorkBlocking();
    for (const CommandInfo& info : Commands()) {
        CCmdUI cmdUI(info.id, GetAction(info.id));
        if (view && info.update)
            (view->*info.update)(cmdUI);
        else
            cmdUI.Enable(true);
        // While the worker holds the grid for a command the window waits for, nothing starts.
        if (bBlocked)
            cmdUI.Enable(false);
    }
    // The speed control follows the view's speed, also when the Property dialog set it.
    if (view && m_speedControl && m_speedControl->currentIndex() != view->SpeedLevel()) {
        const QSignalBlocker blocker(m_speedControl);
        m_speedControl->setCurrentIndex(view->SpeedLevel());
    }
    if (view && m_skipControl && m_skipControl->value() != view->m_nSkip) {
        const QSignalBlocker blocker(m_skipControl);
        m_skipControl->setValue(view->m_nSkip);
    }
}

void CMainFrame::CreateSpeedControl()
{
    m_speedControl = new QComboBox(m_toolBar);
    m_speedControl->setObjectName(QStringLiteral("SpeedControl"));
    m_speedControl->setToolTip(QStringLiteral("Play Speed: ticks and generations per tick (+ and -)"));
    m_speedControl->setStatusTip(QStringLiteral("Set how fast Evolution Infinity runs, also while it runs"));
    // The keys stay with the window: Return, Space and Tab run the grid.
    m_speedControl->setFocusPolicy(Qt::NoFocus);
    for (int level = 0; level < CTessarel4View::kSpeedLevels; ++level)
        m_speedControl->addItem(SpeedText(level));
    m_speedControl->setCurrentIndex(2); // the view's first speed, 500 ms
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_speedControl);
    connect(m_speedControl, &QComboBox::currentIndexChanged, this, [this](int level) {
        if (CTessarel4View* view = GetView())
            view->SetSpeedLevel(level);
    });
    // N, generations per Evolution N and per tick, within the Property dialog's range.
    m_skipControl = new QSpinBox(m_toolBar);
    m_skipControl->setObjectName(QStringLiteral("SkipControl"));
    m_skipControl->setRange(1, 100);
    m_skipControl->setPrefix(QStringLiteral("N "));
    m_skipControl->setToolTip(QStringLiteral("Skip N: generations per Evolution N and per tick"));
    m_skipControl->setFocusPolicy(Qt::ClickFocus);
    m_toolBar->addWidget(m_skipControl);
    connect(m_skipControl, &QSpinBox::valueChanged, this, [this](int n) {
        if (CTessarel4View* view = GetView())
            view->m_nSkip = n;
    });
}

void CMainFrame::CreateGraphDock()
{
    m_graphDock = new QDockWidget(QStringLiteral("Population Graph"), this);
    m_graphDock->setObjectName(QStringLiteral("PopulationGraphDock"));
    auto* content = new QWidget(m_graphDock);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    m_graph = new CPopulationGraph(content);
    auto* logScale = new QCheckBox(QStringLiteral("Log scale"), content);
    logScale->setObjectName(QStringLiteral("LogScale"));
    logScale->setFocusPolicy(Qt::NoFocus);
    auto* wholeRun = new QCheckBox(QStringLiteral("Whole run"), content);
    wholeRun->setObjectName(QStringLiteral("WholeRun"));
    wholeRun->setFocusPolicy(Qt::NoFocus);
    auto* options = new QHBoxLayout;
    options->addWidget(logScale);
    options->addWidget(wholeRun);
    options->addStretch(1);
    layout->addWidget(m_graph, 1);
    layout->addLayout(options);
    connect(logScale, &QCheckBox::toggled, m_graph, &CPopulationGraph::SetLogScale);
    connect(wholeRun, &QCheckBox::toggled, m_graph, &CPopulationGraph::SetWholeRun);
    m_graphDock->setWidget(content);
    addDockWidget(Qt::RightDockWidgetArea, m_graphDock);
    m_graphDock->hide();
    connect(m_graphDock, &QDockWidget::visibilityChanged, this, [this] {
        if (CTessarel4View* view = GetView())
            view->m_bGraphShown = !m_graphDock->isHidden();
        UpdateCommandUI();
    });
}

void CMainFrame::OnViewPopulationGraph()
{
    m_graphDock->setVisible(m_graphDock->isHidden());
    if (CTessarel4View* view = GetView())
        view->m_bGraphShown = !m_graphDock->isHidden();
    m_graph->Refresh();
}

void CMainFrame::InitialUpdateFrame()
{
    CFrameWnd::InitialUpdateFrame();
    if (CTessarel4View* view = GetView())
        m_graph->SetSource(&view->m_series, &view->m_seriesLock);
    // The toolbar shows the enabling and checks from the start, not from the first command.
    UpdateCommandUI();
}

void CMainFrame::ReportSave(bool bSaved, const QString& message)
{
    if (bSaved) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(GetActiveDocument()->GetPathName());
    } else if (!message.isEmpty()) {
        ShowFailure(message);
    }
}

CTessarel4Doc* CMainFrame::GetDocument() const { return dynamic_cast<CTessarel4Doc*>(GetActiveDocument()); }

void CMainFrame::OnFileSave()
{
    CTessarel4Doc* doc = GetDocument();
    if (!doc)
        return;
    // Save keeps the format the file came in; one that nothing here writes goes through Save As.
    if (doc->GetPathName().isEmpty() || !CanWriteFormat(doc->GetFileFormat().format)) {
        OnFileSaveAs();
        return;
    }
    SaveDocumentAs(*doc, doc->GetPathName(), doc->GetFileFormat());
}

namespace {
// The name Save As suggests: the document's own, with the extension of the offered format when
// the document's format is not one that can be written (a .lif becomes .rle).
QString SuggestedName(const CTessarel4Doc& doc, const SaveFilter& filter)
{
    QString name = doc.GetPathName().isEmpty() ? doc.GetTitle() : doc.GetPathName();
    if (doc.GetPathName().isEmpty() || CanWriteFormat(doc.GetFileFormat().format))
        return name;
    if (name.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive))
        name.chop(3);
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    return name + QString::fromLatin1(filter.ext);
}
} // namespace

void CMainFrame::OnFileSaveAs()
{
    CTessarel4Doc* doc = GetDocument();
    if (!doc)
        return;
    const int offered = SaveFilterIndex(doc->GetFileFormat());
    CFileDialog dialog(
        false, QString(), SuggestedName(*doc, SaveFilters()[offered]), SaveFilterString(), this);
    dialog.SetFilterIndex(offered);
    if (!dialog.DoModal())
        return;
    // The extension typed decides; without a known one, the filter chosen ("All Files": the one
    // offered), whose extension a bare name gets.
    const int chosen = dialog.GetFilterIndex() >= 0 ? dialog.GetFilterIndex() : offered;
    const SaveFilter& filter = SaveFilters()[chosen];
    QString path = dialog.GetPathName();
    if (QFileInfo(path).suffix().isEmpty())
        path += QString::fromLatin1(filter.ext);
    SaveDocumentAs(
        *doc, path, SaveFormatFromName(QFile::encodeName(path).toStdString()).value_or(filter.format));
}

void CMainFrame::SaveDocumentAs(CTessarel4Doc& doc, const QString& path, SaveFormat format)
{
    const CTessarel4View* view = GetView();
    const std::string loss = view ? FormatLoss(*view->GetGrid(), format.format) : std::string();
    if (!loss.empty()) {
        const QString question
            = QStringLiteral("Saving %1 as %2 would lose part of the grid: %3.\n\nSave anyway?")
                  .arg(QFileInfo(path).fileName(), QString::fromLatin1(PatternFormatName(format.format)),
                      QString::fromLocal8Bit(loss));
        if (AfxMessageBox(question, MB_YESNO_TYPE) != IDYES_RESULT)
            return;
    }
    QString message;
    const bool bSaved = doc.SaveAs(path, format, message);
    ReportSave(bSaved, message);
}

void CMainFrame::OnFilePatternInfo()
{
    if (const CTessarel4Doc* doc = GetDocument()) {
        CPatternInfoDlg dialog(doc->GetPatternInfo(), doc->GetFileFormat(), this);
        dialog.DoModal();
    }
}

void CMainFrame::OnViewToolbar() { m_toolBar->setVisible(!m_toolBar->isVisible()); }

void CMainFrame::OnHelpShortcuts()
{
    CShortcutsDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnViewStatusBar() { m_statusBar->setVisible(!m_statusBar->isVisible()); }

void CMainFrame::OnDropFiles(const QStringList& paths)
{
    CWinApp* app = AfxGetApp();
    const CTessarel4View* view = GetView();
    // A drop that arrives while the window waits for its worker would open a file under it.
    if (!app || (view && view->IsWorkBlocking()))
        return;
    // A single-document window: each file is opened in turn and the last one stays; each
    // open is a step of the history, as File Open's.
    static const UndoInfo kOpenStep { UndoKind::Grid, "Open" };
    for (const QString& path : paths) {
        CTessarel4View* target = GetView();
        if (target && !target->BeginUndoStep(kOpenStep))
            break;
        app->OpenDocumentFile(path);
        if (target)
            target->EndUndoStep();
    }
    UpdateCommandUI();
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
