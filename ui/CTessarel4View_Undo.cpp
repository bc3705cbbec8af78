// The undo history: the steps of the commands (opened and closed by the frame around their
// handlers), of mouse strokes and of Evolution Infinity's runs; Undo and Redo; the document's
// clean state.
#include "CTessarel4View.h"

#include "AfxMessageBox.h"
#include "CCellGrid.h"
#include "CCmdUI.h"
#include "CMainFrame.h"
#include "CTessarel4Doc.h"
#include "CUndoStep.h"
#include "CommandTable.h"

#include <QStatusBar>

#include <new>
#include <utility>

namespace {

constexpr int kDroppedMessageMs = 10000;

QString MenuText(const char* verb, const std::string& label, const char* shortcut)
{
    QString text = QString::fromLatin1(verb);
    if (!label.empty())
        text += QLatin1Char(' ') + QString::fromStdString(label);
    return text + QLatin1Char('\t') + QString::fromLatin1(shortcut);
}

} // namespace

bool CTessarel4View::CopyForUndo(const char* label, std::unique_ptr<CUndoStep>& step)
{
    try {
        step = CUndoStep::Grid(label, *m_pGrid);
        return true;
    } catch (const std::bad_alloc&) {
        step.reset();
    }
    const QString text = QStringLiteral("Not enough memory to keep the %1 x %2 grid for Undo.\n\n"
                                        "Do \"%3\" without Undo? The changes before it can then no longer be "
                                        "undone either.")
                             .arg(m_pGrid->m_width)
                             .arg(m_pGrid->m_height)
                             .arg(QString::fromLatin1(label));
    return AfxQuestionBox(text, QuestionButtons::YesNo) == IDYES_RESULT;
}

bool CTessarel4View::BeginUndoStep(const UndoInfo& info)
{
    EndStroke();
    // A command amid a run (a dropped file) closes the run's step; a new one starts after it.
    const bool bRunOpen = m_pRunStep || m_bRunWithoutUndo;
    if (bRunOpen)
        EndRunStep();
    m_pStep.reset();
    m_pStepInfo = &info;
    m_bStepWithoutUndo = m_bStepCancelled = m_bMoveNoted = false;
    if (info.bPasteFirst && m_paste) {
        m_bStepCancelled = true;
        m_bStepOpen = true;
        return true;
    }
    UndoKind kind = info.kind;
    if (kind == UndoKind::Move && CUndoStep::IsExactInverse(GridOp::Move, m_pGrid->m_topology))
        kind = UndoKind::Inverse;
    if (kind == UndoKind::Area) {
        const QRect area = UndoArea();
        if (area == QRect(0, 0, m_pGrid->m_width, m_pGrid->m_height)) {
            kind = UndoKind::Grid;
        } else {
            try {
                m_pStep
                    = CUndoStep::Area(info.label, *m_pGrid, area.x(), area.y(), area.width(), area.height());
            } catch (const std::bad_alloc&) {
                kind = UndoKind::Grid; // asks below, after one more try with the whole grid
            }
        }
    }
    if (kind == UndoKind::Grid || kind == UndoKind::Move) {
        if (!CopyForUndo(info.label, m_pStep)) {
            if (bRunOpen)
                RestartRunStep();
            return false;
        }
        m_bStepWithoutUndo = !m_pStep;
    }
    m_bStepOpen = true;
    return true;
}

void CTessarel4View::EndUndoStep()
{
    if (!std::exchange(m_bStepOpen, false))
        return;
    std::unique_ptr<CUndoStep> step = std::move(m_pStep);
    const UndoInfo& info = *m_pStepInfo;
    if (m_bStepCancelled) {
        // Nothing changed.
    } else if (m_bStepWithoutUndo) {
        m_history.Clear(false);
    } else if (step) {
        if (!step->Unchanged(*m_pGrid))
            PushStep(std::move(step));
    } else if (info.kind == UndoKind::Move) {
        if (m_bMoveNoted)
            PushStep(CUndoStep::Inverse(info.label, GridOp::Move, m_nMoveX, m_nMoveY));
    } else if (info.kind == UndoKind::Inverse) {
        PushStep(CUndoStep::Inverse(info.label, info.op));
    }
    if (std::exchange(m_bCleanAfterStep, false))
        m_history.MarkClean();
    if (m_bRunning)
        RestartRunStep();
    UpdateModified();
}

void CTessarel4View::RestartRunStep()
{
    if (m_pRunStep || m_bRunWithoutUndo)
        return;
    if (!CopyForUndo("Evolution", m_pRunStep) || !m_pRunStep)
        m_bRunWithoutUndo = true;
    m_nRunGeneration = m_pGrid->m_generation;
    m_bRunPainted = false;
}

void CTessarel4View::CancelUndoStep() { m_bStepCancelled = true; }

void CTessarel4View::NoteMoveOffset(std::int32_t dx, std::int32_t dy)
{
    m_bMoveNoted = true;
    m_nMoveX = dx;
    m_nMoveY = dy;
}

QRect CTessarel4View::UndoArea() const
{
    // While a paste floats, the cells under a selection may not be all a command changes.
    if (m_selection && !m_paste)
        return QRect(m_selection->left, m_selection->top, m_selection->Width(), m_selection->Height());
    return QRect(0, 0, m_pGrid->m_width, m_pGrid->m_height);
}

void CTessarel4View::PushStep(std::unique_ptr<CUndoStep> step)
{
    const int dropped = m_history.Push(std::move(step));
    CMainFrame* frame = GetParentFrame();
    if (dropped > 0 && frame && frame->GetStatusBar()) {
        frame->GetStatusBar()->showMessage(
            QStringLiteral("Undo: %1 oldest step(s) dropped to keep the history within %2 MB.")
                .arg(dropped)
                .arg(m_history.Limit() >> 20),
            kDroppedMessageMs);
    }
}

void CTessarel4View::PaintCell(QPoint cell, CellState state)
{
    const CellState before = m_pGrid->GetCell(cell.x(), cell.y());
    // While Evolution Infinity runs, painting belongs to the run's step.
    if (before != state && m_bRunning && !m_bRunPainted) {
        m_bRunPainted = true;
        UpdateModified();
    } else if (before != state && !m_bRunning) {
        const bool bFirst = !m_pStroke || m_pStroke->IsEmpty();
        try {
            if (!m_pStroke)
                m_pStroke = CUndoStep::Cells("Drawing");
            m_pStroke->AddCell(cell.x(), cell.y(), before);
        } catch (const std::bad_alloc&) {
            // The cell changes unrecorded: the steps before it no longer lead back.
            m_pStroke.reset();
            m_history.Clear(false);
        }
        if (bFirst)
            UpdateModified();
    }
    EditCell(cell, state);
}

void CTessarel4View::EndStroke()
{
    std::unique_ptr<CUndoStep> stroke = std::move(m_pStroke);
    if (stroke && !stroke->IsEmpty()) {
        PushStep(std::move(stroke));
        UpdateModified();
        if (CMainFrame* frame = GetParentFrame())
            frame->UpdateCommandUI();
    }
}

bool CTessarel4View::BeginRunStep()
{
    EndStroke();
    if (!CopyForUndo("Evolution", m_pRunStep))
        return false;
    m_bRunWithoutUndo = !m_pRunStep;
    m_nRunGeneration = m_pGrid->m_generation;
    m_bRunPainted = false;
    return true;
}

void CTessarel4View::EndRunStep()
{
    // The run's last tick ends before the grid is compared with its copy.
    WaitForWork();
    std::unique_ptr<CUndoStep> step = std::move(m_pRunStep);
    if (std::exchange(m_bRunWithoutUndo, false))
        m_history.Clear(false);
    else if (step && !step->Unchanged(*m_pGrid))
        PushStep(std::move(step));
    m_bRunPainted = false;
    UpdateModified();
}

void CTessarel4View::OnEditUndo()
{
    EndStroke();
    if (!m_history.CanUndo())
        return;
    try {
        m_history.Undo(*m_pGrid);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory to undo %1: the %2 x %3 grid as it is cannot be kept "
                                     "for Redo. Nothing was changed.")
                          .arg(QString::fromStdString(m_history.UndoLabel()))
                          .arg(m_pGrid->m_width)
                          .arg(m_pGrid->m_height));
        return;
    }
    AfterUndoRedo();
}

void CTessarel4View::OnEditRedo()
{
    EndStroke();
    if (!m_history.CanRedo())
        return;
    try {
        m_history.Redo(*m_pGrid);
    } catch (const std::bad_alloc&) {
        AfxMessageBox(QStringLiteral("Not enough memory to redo %1: the %2 x %3 grid as it is cannot be kept "
                                     "for Undo. Nothing was changed.")
                          .arg(QString::fromStdString(m_history.RedoLabel()))
                          .arg(m_pGrid->m_width)
                          .arg(m_pGrid->m_height));
        return;
    }
    AfterUndoRedo();
}

void CTessarel4View::AfterUndoRedo()
{
    // A step may have changed the size: lay out again, which also repaints and updates the panes.
    OnInitialUpdate();
    UpdateModified();
}

void CTessarel4View::OnUpdateEditUndo(CCmdUI& cmdUI) const
{
    OnUpdateGeneral(cmdUI);
    const bool bStroke = m_pStroke && !m_pStroke->IsEmpty();
    if (!m_history.CanUndo() && !bStroke)
        cmdUI.Enable(false);
    cmdUI.SetText(MenuText("&Undo", bStroke ? std::string("Drawing") : m_history.UndoLabel(), "Ctrl+Z"));
}

void CTessarel4View::OnUpdateEditRedo(CCmdUI& cmdUI) const
{
    OnUpdateGeneral(cmdUI);
    const bool bStroke = m_pStroke && !m_pStroke->IsEmpty();
    if (!m_history.CanRedo() || bStroke)
        cmdUI.Enable(false);
    cmdUI.SetText(MenuText("&Redo", bStroke ? std::string() : m_history.RedoLabel(), "Ctrl+Shift+Z"));
}

void CTessarel4View::MarkClean()
{
    EndStroke();
    m_history.MarkClean();
    UpdateModified();
}

void CTessarel4View::OnDocumentLoaded()
{
    // Inside New's or Open's own step the history keeps the grid before it, and the clean
    // state comes after the step; a load from elsewhere starts the history afresh.
    EndStroke();
    if (m_bStepOpen)
        m_bCleanAfterStep = true;
    else
        m_history.Clear();
    UpdateModified();
}

void CTessarel4View::UpdateModified()
{
    CTessarel4Doc* doc = GetDocument();
    // While the worker steps the grid its generation is not read; AfterWork comes back here.
    if (!doc || IsGridBusy())
        return;
    const bool bStroke = m_pStroke && !m_pStroke->IsEmpty();
    // A run changes the grid once a generation has passed, or a cell was painted meanwhile.
    const bool bRun
        = (m_pRunStep || m_bRunWithoutUndo) && (m_pGrid->m_generation != m_nRunGeneration || m_bRunPainted);
    doc->SetModifiedFlag(!m_history.IsClean() || bStroke || bRun);
}
