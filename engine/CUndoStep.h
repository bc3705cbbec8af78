// One step of the undo history: what a change of the grid needs to be undone and done again,
// and no more. Four kinds:
// - cells: the earlier states of single cells, recorded as they change (a mouse stroke);
// - area: the earlier cells of a rectangle, compressed (an edit of a selection);
// - grid: the earlier grid with its settings, compressed (a run, a dialog, an open);
// - inverse: nothing but the operation that undoes it (a mirror, a turn, an exact Move).
// Undo and Redo swap: what the grid holds goes into the step, what the step held into the grid.
#pragma once

#include "CellTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCellGrid;
class CGridSnapshot;

// The grid operations whose inverse is again one of them.
enum class GridOp { ReverseLR, ReverseUD, TurnLeft, TurnRight, Move };

class CUndoStep {
public:
    ~CUndoStep();
    CUndoStep(const CUndoStep&) = delete;
    CUndoStep& operator=(const CUndoStep&) = delete;

    // An empty cell record; AddCell before each cell changes.
    static std::unique_ptr<CUndoStep> Cells(std::string label);
    // Before the change: a compressed copy of the grid or of a rectangle. Throws std::bad_alloc.
    static std::unique_ptr<CUndoStep> Grid(std::string label, const CCellGrid& before);
    static std::unique_ptr<CUndoStep> Area(std::string label, const CCellGrid& before, std::int32_t x,
        std::int32_t y, std::int32_t w, std::int32_t h);
    // After `done` (Move by dx, dy) was applied. Call only where the inverse is exact
    // (IsExactInverse); nothing is copied.
    static std::unique_ptr<CUndoStep> Inverse(
        std::string label, GridOp done, std::int32_t dx = 0, std::int32_t dy = 0);
    // Whether undoing `op` by its inverse gives back exactly the grid it had: always for the
    // mirrors and turns; for Move only where every cell moves to a cell (no edge drops any).
    static bool IsExactInverse(GridOp op, Topology topology);

    // Cell (x, y) is about to change from `before`.
    void AddCell(std::int32_t x, std::int32_t y, CellState before);
    // A cell record with no cells: nothing to undo.
    bool IsEmpty() const;
    // True when a copy-kind step's grid is still what it copied: the change did nothing.
    bool Unchanged(const CCellGrid& grid) const;

    // Put the grid back as before the change, or as after it. Throw std::bad_alloc with the
    // grid and the step as they were when the grid's new state cannot be copied or allocated.
    void Undo(CCellGrid& grid);
    void Redo(CCellGrid& grid);

    const std::string& Label() const { return m_label; }
    std::size_t Bytes() const;

private:
    enum class Kind { Cells, Copy, Inverse };
    struct Cell {
        std::int32_t x, y;
        std::uint8_t state;
    };

    CUndoStep(Kind kind, std::string label);
    void SwapCopy(CCellGrid& grid);
    static void Apply(CCellGrid& grid, GridOp op, std::int32_t dx, std::int32_t dy);

    Kind m_kind;
    std::string m_label;
    std::vector<Cell> m_cells;
    std::unique_ptr<CGridSnapshot> m_pCopy;
    GridOp m_op = GridOp::ReverseLR;
    std::int32_t m_dx = 0, m_dy = 0;
};
