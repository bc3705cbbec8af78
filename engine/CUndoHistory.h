// The undo history of one grid: the steps done (newest last) and the steps undone that can be
// done again. Pushing a step forgets the undone ones. The steps together stay within a byte
// limit: beyond it the oldest steps are dropped (never the newest). The history also knows
// which point of it was last saved, so a document can tell whether it is clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class CCellGrid;
class CUndoStep;

class CUndoHistory {
public:
    CUndoHistory();
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // A quarter of the machine's memory, at most 2 GiB.
    static std::size_t DefaultLimit();
    // Drops old steps at once if they no longer fit.
    void SetLimit(std::size_t bytes);
    std::size_t Limit() const { return m_nLimit; }

    // Adds a step that was just done; returns how many of the oldest steps went to make room.
    int Push(std::unique_ptr<CUndoStep> step);
    bool CanUndo() const { return !m_done.empty(); }
    bool CanRedo() const { return !m_undone.empty(); }
    // The label of the step Undo or Redo would take; empty when there is none.
    std::string UndoLabel() const;
    std::string RedoLabel() const;
    // Takes the grid one step back or forward. std::bad_alloc leaves grid and history as they were.
    void Undo(CCellGrid& grid);
    void Redo(CCellGrid& grid);

    // The grid as it is now is the saved one.
    void MarkClean();
    // Whether the grid is at the point last marked clean (at the start: with no steps done).
    bool IsClean() const;
    // Forgets every step; the grid as it is becomes the clean point, or (bClean false, after a
    // change done without undo) no point of the history is clean any more.
    void Clear(bool bClean = true);

    std::size_t Bytes() const;
    std::size_t UndoCount() const { return m_done.size(); }
    std::size_t RedoCount() const { return m_undone.size(); }

private:
    struct Entry {
        std::unique_ptr<CUndoStep> step;
        std::uint64_t id; // the point the grid is at once this step is done
    };
    std::uint64_t Position() const { return m_done.empty() ? m_nBaseId : m_done.back().id; }
    int DropOldest();

    std::deque<Entry> m_done;
    std::deque<Entry> m_undone; // next to redo at the back
    std::size_t m_nLimit;
    std::uint64_t m_nNextId = 1;
    // The point below the oldest step kept: 0 at the start, or the id of the last step dropped.
    std::uint64_t m_nBaseId = 0;
    std::uint64_t m_nCleanId = 0;
};
