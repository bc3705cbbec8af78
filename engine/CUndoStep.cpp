/*
 * Holds what one change needs to be reversed and repeated: recorded cell states, a snapshot, or
 * just an operation. A factory builds the step, and m_kind then decides which fields Undo and Redo
 * use. For the first two, each call swaps the held state with the grid's, so Undo and Redo must
 * alternate, beginning with Undo.
 */
#include "CUndoStep.h"

#include "CCellGrid.h"
#include "CGridSnapshot.h"

#include <utility>

CUndoStep::CUndoStep(Kind kind, std::string label)
    : m_kind(kind)
    , m_label(std::move(label))
{
}

CUndoStep::~CUndoStep() = default;

std::unique_ptr<CUndoStep> CUndoStep::Cells(std::string label)
{
    // make_unique could not reach the private constructor.
    return std::unique_ptr<CUndoStep>(new CUndoStep(Kind::Cells, std::move(label)));
}

std::unique_ptr<CUndoStep> CUndoStep::Grid(std::string label, const CCellGrid& before)
{
    std::unique_ptr<CUndoStep> step(new CUndoStep(Kind::Copy, std::move(label)));
    step->m_pCopy = std::make_unique<CGridSnapshot>(before);
    return step;
}

std::unique_ptr<CUndoStep> CUndoStep::Area(std::string label, const CCellGrid& before, std::int32_t x,
    std::int32_t y, std::int32_t w, std::int32_t h)
{
    std::unique_ptr<CUndoStep> step(new CUndoStep(Kind::Copy, std::move(label)));
    step->m_pCopy = std::make_unique<CGridSnapshot>(before, x, y, w, h);
    return step;
}

std::unique_ptr<CUndoStep> CUndoStep::Inverse(
    std::string label, GridOp done, std::int32_t dx, std::int32_t dy)
{
    std::unique_ptr<CUndoStep> step(new CUndoStep(Kind::Inverse, std::move(label)));
    // The operation done is stored, not its inverse: Redo replays it and Undo derives the
    // opposite.
    step->m_op = done;
    step->m_dx = dx;
    step->m_dy = dy;
    return step;
}

bool CUndoStep::IsExactInverse(GridOp op, Topology topology)
{
    if (op != GridOp::Move)
        return true;
    // On an edge that is not joined, cells moved past it are gone. Where both pairs are joined
    // without a flip the move is a plain cyclic shift; a flip makes the shift depend on the
    // row or column crossed, so those keep a copy too.
    const TopologyEdges& edges = EdgesOf(topology);
    return edges.joinsLeftRight && edges.joinsUpDown && !edges.flipsLeftRight && !edges.flipsUpDown;
}

void CUndoStep::AddCell(std::int32_t x, std::int32_t y, CellState before)
{
    m_cells.push_back({ x, y, before });
}

bool CUndoStep::IsEmpty() const { return m_kind == Kind::Cells && m_cells.empty(); }

bool CUndoStep::Unchanged(const CCellGrid& grid) const
{
    // Only copy steps have m_pCopy, so the kind is tested before the pointer is used.
    return m_kind == Kind::Copy && m_pCopy->Matches(grid);
}

void CUndoStep::Apply(CCellGrid& grid, GridOp op, std::int32_t dx, std::int32_t dy)
{
    switch (op) {
    case GridOp::ReverseLR:
        grid.ReverseLR();
        break;
    case GridOp::ReverseUD:
        grid.ReverseUD();
        break;
    case GridOp::TurnLeft:
        grid.TurnLeft();
        break;
    case GridOp::TurnRight:
        grid.TurnRight();
        break;
    case GridOp::Move:
        grid.Move(dx, dy);
        break;
    }
}

void CUndoStep::SwapCopy(CCellGrid& grid)
{
    const CGridSnapshot& copy = *m_pCopy;
    // The present state is captured before Restore overwrites it, over the same area as the old
    // copy. If this allocation throws, neither grid nor step has changed yet.
    auto now = copy.IsWholeGrid()
        ? std::make_unique<CGridSnapshot>(grid)
        : std::make_unique<CGridSnapshot>(grid, copy.X(), copy.Y(), copy.Width(), copy.Height());
    copy.Restore(grid);
    m_pCopy = std::move(now);
}

void CUndoStep::Undo(CCellGrid& grid)
{
    switch (m_kind) {
    case Kind::Cells:
        // Newest first, so a cell changed twice ends at its first state.
        for (auto it = m_cells.rbegin(); it != m_cells.rend(); ++it) {
            // A cell going through states 0, 1, 2 is recorded as 0, then 1. Undo writes 1, then 0,
            // and leaves 1 and 2 in the records for Redo.
            const CellState now = grid.GetCell(it->x, it->y);
            grid.SetCell(it->x, it->y, static_cast<CellState>(it->state));
            it->state = now;
        }
        break;
    case Kind::Copy:
        SwapCopy(grid);
        break;
    case Kind::Inverse:
        switch (m_op) {
        case GridOp::TurnLeft:
            Apply(grid, GridOp::TurnRight, 0, 0);
            break;
        case GridOp::TurnRight:
            Apply(grid, GridOp::TurnLeft, 0, 0);
            break;
        // On a grid 100 wide, a Move by 30 is undone by 100 - 30 = 70, and one by -30, which wraps
        // to 70, by 30. Either way the two shifts add up to a multiple of the width.
        case GridOp::Move:
            // The shift is cyclic: back by the remainder the other way, which never overflows.
            grid.Move(
                grid.m_width - WrapIndex(m_dx, grid.m_width), grid.m_height - WrapIndex(m_dy, grid.m_height));
            break;
        default:
            // A mirror is its own inverse.
            Apply(grid, m_op, 0, 0);
            break;
        }
        break;
    }
}

void CUndoStep::Redo(CCellGrid& grid)
{
    switch (m_kind) {
    case Kind::Cells:
        // Oldest first, the reverse of Undo, so a cell recorded twice ends at its last state.
        for (Cell& cell : m_cells) {
            const CellState now = grid.GetCell(cell.x, cell.y);
            grid.SetCell(cell.x, cell.y, static_cast<CellState>(cell.state));
            cell.state = now;
        }
        break;
    case Kind::Copy:
        SwapCopy(grid);
        break;
    case Kind::Inverse:
        Apply(grid, m_op, m_dx, m_dy);
        break;
    }
}

std::size_t CUndoStep::Bytes() const
{
    // Capacity rather than size, since reserved memory counts too. The sum can change when a swap
    // replaces the snapshot.
    return sizeof *this + m_label.capacity() + m_cells.capacity() * sizeof(Cell)
        + (m_pCopy ? m_pCopy->Bytes() : 0);
}
