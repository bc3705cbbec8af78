// The whole state of one simulation: W x H cells (16..32000 each way) in two column-major
// buffers with a one-cell border ring, the edge topology, the Born/Survive rule, the
// generation count and the density measured by the last step.
//
// Allocation failure is the only failure: it reaches the caller as std::bad_alloc and leaves
// the grid exactly as it was. Everything else clamps or ignores bad values and reports nothing.
#pragma once

#include "CTileActivity.h"
#include "CellBuffer.h"
#include "CellRect.h"
#include "CellTypes.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class CEvolvePoller;
// generation + steps (steps >= 0) for a 64-bit count: stops at INT64_MAX instead of wrapping.
constexpr std::int64_t AddGenerations(std::int64_t generation, std::int64_t steps)
{
    return generation > std::numeric_limits<std::int64_t>::max() - steps
        ? std::numeric_limits<std::int64_t>::max()
        : generation + steps;
}

struct GridCensus;
struct StepPlan;
struct StepTables;

class CCellGrid {
public:
    static constexpr int kMinSize = 16;
    static constexpr int kMaxSize = 32000;
    static constexpr int kDefaultSize = 64;

    CCellGrid();
    virtual ~CCellGrid();
    CCellGrid(const CCellGrid&) = delete;
    CCellGrid& operator=(const CCellGrid&) = delete;

    // Clamps both sizes to 16..32000 and keeps the cells of the overlap anchored at (0, 0); new
    // cells are Empty. The border rings come out Empty. Rules, topology, generation and
    // density stay.
    void Resize(std::int32_t width, std::int32_t height);
    // Every interior cell Empty, generation 0, density 0.0.
    void Clear();
    // An independent copy owned by the caller; its density is 0.0.
    std::unique_ptr<CCellGrid> Clone() const;
    void SetGeneration(std::int64_t generation) { m_generation = generation; }

    // The caller keeps 0 <= x < W and 0 <= y < H.
    CellState GetCell(std::int32_t x, std::int32_t y) const
    {
        return static_cast<CellState>(m_cells.Column(x)[y]);
    }
    void SetCell(std::int32_t x, std::int32_t y, CellState state)
    {
        std::uint8_t& cell = m_cells.Column(x)[y];
        m_activity.CellChanged(x, y, cell, state);
        cell = state;
    }

    // Advances `steps` generations (none when steps <= 0), adds the generations done to the
    // generation count (which stops at INT64_MAX instead of wrapping), stores the density of the last of them
    // and returns their number. The poller, when given, is called after every pass (one generation, or
    // several when they share a blocked pass, 8 at most unless set otherwise) and ends the run there when it
    // asks to, so a stopped run leaves a whole generation.
    std::int64_t Evolve(std::int64_t steps, CEvolvePoller* pPoller = nullptr);
    // One generation exactly as Evolve(1), with the census of the new generation (GridCensus.h)
    // taken in the same pass: on the sparse step only the tiles it computes are counted again.
    // `current` is the census of the grid as it is now (TakeCensus or the last EvolveCounted): its
    // wall-life count carries over, and its wall count where it has one, since those cells never
    // change.
    GridCensus EvolveCounted(const GridCensus& current);
    // Fills the whole border ring from the interior: the cells the topology joins, Empty elsewhere.
    void FillRing();

    void ReverseLR();
    void ReverseUD();
    void TurnLeft();
    void TurnRight();
    // Shifts by dx columns and dy rows on the grid's topology; any 32-bit offsets.
    void Move(std::int32_t dx, std::int32_t dy);
    // Every cell becomes Newborn when rand() % 100 < percent, else Empty; x outer, y inner.
    void FillRandom(std::int32_t percent);

    // Raw column access for the file formats, the view and the step; same addressing as
    // CellBuffer::Column. The writable one tells the step that any cell may have changed, so
    // readers take the const one.
    const std::uint8_t* Column(std::int32_t x) const { return m_cells.Column(x); }
    std::uint8_t* Column(std::int32_t x)
    {
        m_activity.Invalidate();
        return m_cells.Column(x);
    }
    // Says that cells may have been written through memory the grid handed out earlier (a
    // writable view of its storage): the next step computes every tile.
    void CellsChanged() { m_activity.Invalidate(); }
    const CellBuffer& Cells() const { return m_cells; }
    const CellBuffer& Work() const { return m_work; }
    // The cells changed since the last call, for the one view that repaints only those: whole
    // tiles (CTileActivity::TakeChangedTiles), or false when any cell may have changed. Exact for
    // the sparse step and SetCell; the dense step and every other change report "any".
    bool TakeChangedTiles(std::vector<CellRect>& tiles)
    {
        m_activity.Prepare(m_width, m_height, m_topology, m_born, m_survive);
        return m_activity.TakeChangedTiles(tiles);
    }
    // What the step knows about the tiles that change (tests and benchmarks).
    const CTileActivity& Activity() const { return m_activity; }

private:
    // EvolveCounted on the dense step; the caller tells the tiles.
    GridCensus EvolveCountedDense(const GridCensus& current, const StepTables& tables, const StepPlan& plan);
    void ClearRing();
    template <bool Left> void Turn();

    CellBuffer m_cells;
    CellBuffer m_work;
    // Which tiles the step must compute; every change to the cells but the step's forgets it.
    CTileActivity m_activity;

public:
    // Read by the files, the dialogs and the status bar. Only Resize and the turns change the
    // size; a writer of m_topology or the rule flags uses only valid values.
    std::int32_t m_width = kDefaultSize;
    std::int32_t m_height = kDefaultSize;
    Topology m_topology = Plain;
    // 64-bit, so that long and jumped-ahead runs never wrap to a negative count; a document keeps
    // it in a 32-bit field (files/DocumentFile.h).
    std::int64_t m_generation = 0;
    std::uint8_t m_born[9] = {};
    std::uint8_t m_survive[9] = {};
    double m_density = 0.0;
};
