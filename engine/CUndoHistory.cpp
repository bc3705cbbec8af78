/*
 * Keeps two stacks joined at their backs: Undo moves an entry from the done one to the undone one,
 * Redo moves it back, and Push empties the latter. Ids are never reused, so comparing the current
 * position's id with the clean id finds the saved point. Push, Redo and SetLimit end by trimming
 * to the byte limit.
 */
#include "CUndoHistory.h"

#include "CUndoStep.h"

#include <algorithm>
#include <unistd.h>

CUndoHistory::CUndoHistory()
    : m_nLimit(DefaultLimit())
{
}

CUndoHistory::~CUndoHistory() = default;

std::size_t CUndoHistory::DefaultLimit()
{
    constexpr std::size_t kMaxLimit = std::size_t(2) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMaxLimit / 4;
    return std::min(kMaxLimit, static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) / 4);
}

void CUndoHistory::SetLimit(std::size_t bytes)
{
    m_nLimit = bytes;
    DropOldest();
}

int CUndoHistory::Push(std::unique_ptr<CUndoStep> step)
{
    m_undone.clear();
    // The id must be fresh: saved at 3 and undone to 2, a new step gets 4, so equal depth is not
    // taken for the saved point.
    m_done.push_back({ std::move(step), m_nNextId++ });
    return DropOldest();
}

int CUndoHistory::DropOldest()
{
    int dropped = 0;
    std::size_t bytes = Bytes();
    // Undone steps count towards bytes, but only done ones are dropped. With limit 100 and done
    // steps of 60, 30 and 40 bytes, the first goes and 70 remain.
    while (m_done.size() > 1 && bytes > m_nLimit) {
        bytes -= m_done.front().step->Bytes();
        m_nBaseId = m_done.front().id;
        m_done.pop_front();
        ++dropped;
    }
    return dropped;
}

std::string CUndoHistory::UndoLabel() const
{
    return m_done.empty() ? std::string() : m_done.back().step->Label();
}

std::string CUndoHistory::RedoLabel() const
{
    return m_undone.empty() ? std::string() : m_undone.back().step->Label();
}

void CUndoHistory::Undo(CCellGrid& grid)
{
    if (m_done.empty())
        return;
    m_done.back().step->Undo(grid);
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
}

void CUndoHistory::Redo(CCellGrid& grid)
{
    if (m_undone.empty())
        return;
    m_undone.back().step->Redo(grid);
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    DropOldest();
}

void CUndoHistory::MarkClean() { m_nCleanId = Position(); }

bool CUndoHistory::IsClean() const { return Position() == m_nCleanId; }

void CUndoHistory::Clear(bool bClean)
{
    m_done.clear();
    m_undone.clear();
    // A new id, so with bClean false no earlier clean id can match.
    m_nBaseId = m_nNextId++;
    if (bClean)
        m_nCleanId = m_nBaseId;
}

std::size_t CUndoHistory::Bytes() const
{
    std::size_t bytes = 0;
    for (const Entry& e : m_done)
        bytes += e.step->Bytes();
    for (const Entry& e : m_undone)
        bytes += e.step->Bytes();
    return bytes;
}
