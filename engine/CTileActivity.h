// What the step knows about which parts of a grid change: the grid is cut into tiles of
// kTileSize x kTileSize cells (the last tile column and row take the remainder, up to twice
// that), and a generation computed by Step recomputes only the tiles whose neighbourhood (the
// tile and the one-cell frame around it, across the topology's joins) changed in the last
// generation, or changed against two generations back. The others already hold their next
// state in the destination buffer, which holds the generation before the source's: a tile
// whose neighbourhood stood still keeps it, one whose neighbourhood repeats with period 2 has
// it there. Each tile keeps its live and non-wall counts for both buffers, so the totals stay
// exact without a recount. See docs/sparse-step.md.
//
// Anything that changes cells other than Step must call Invalidate: then the next Step
// computes every tile.
#pragma once

#include "CChangedTiles.h"
#include "CellBuffer.h"
#include "CellRect.h"
#include "CellTypes.h"
#include "StepKernel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CTileActivity {
public:
    static constexpr int kTileSize = 64;

    // Also ends a dense run: the cells the choice was made on are gone.
    void Invalidate()
    {
        m_known = false;
        m_denseLeft = 0;
        m_changed.SetAll();
    }
    // Cell (x, y) of the source buffer went from `before` to `after` outside the step: its tile
    // and the tiles that read it are computed next, and its counts follow.
    void CellChanged(int x, int y, std::uint8_t before, std::uint8_t after)
    {
        if (before == after)
            return;
        if (!m_changed.IsAll())
            m_changed.Add(TileOf(x, y));
        if (m_known)
            Touch(x, y, before, after);
    }
    // Both buffers were just set Empty in the shape, topology and rule given: the grid stands
    // still unless the rule gives birth on an empty neighbourhood.
    void Cleared(
        int width, int height, Topology topology, const std::uint8_t born[9], const std::uint8_t survive[9]);

    // The grid's shape, topology and rule for the next Step; anything different from the last
    // call forgets what is known.
    void Prepare(
        int width, int height, Topology topology, const std::uint8_t born[9], const std::uint8_t survive[9]);

    // One generation of `src` (its ring need not be filled) into `dst`, which holds the
    // generation before `src` unless nothing is known; the caller exchanges the two buffers
    // afterwards. `threads`: StepThreadSetting's value, 0 for automatic. Returns the counts of
    // the whole new generation.
    StepCounts Step(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads);

    // Whether the dense step (on denseThreads threads) should run the next generations: decided
    // from the tiles the next Step would compute, on the threads it would use (`threads` as in
    // Step). A dense run of a few generations is recorded with DenseDone.
    bool PreferDense(int denseThreads, int threads) const;
    void DenseDone(int generations);

    // The tiles whose cells may have changed since the last call, as rectangles of cells, for a
    // view that repaints only those; false (and `tiles` empty) when any cell may have. The
    // caller has called Prepare for the grid's current shape. The tiles that changed in the last
    // generation count as changed again once the next Step runs: a tile that repeats with period
    // 2 changes every generation without being computed.
    bool TakeChangedTiles(std::vector<CellRect>& tiles);

    // For tests and benchmarks: the tiles the last Step computed, and the tiles the next would.
    std::int64_t ComputedTiles() const { return m_computedCount; }
    std::int64_t NextTiles() const;
    std::int64_t TileCount() const { return static_cast<std::int64_t>(m_tilesX) * m_tilesY; }

private:
    struct TileTally {
        std::uint16_t live[2];
        std::uint16_t nonWall[2];
    };
    struct Bounds {
        int x0, x1, y0, y1;
    };

    Bounds BoundsOf(int tile) const;
    std::int32_t TileOf(int x, int y) const
    {
        return std::min(x / kTileSize, m_tilesX - 1) * m_tilesY + std::min(y / kTileSize, m_tilesY - 1);
    }
    void BuildRingReaders();
    void StepAll(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads);
    void StepMarked(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads);
    void RunTiles(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int parts);
    void Record(int tile, const TileCounts& counts, int phase);
    void Touch(int x, int y, std::uint8_t before, std::uint8_t after);
    void Mark(std::size_t tile, std::uint8_t mark)
    {
        if (!m_marks[tile])
            m_marked.push_back(static_cast<std::int32_t>(tile));
        m_marks[tile] |= mark;
    }
    // Marks for the next Step, from the tiles flagged in this one.
    void MarkReaders();
    // Marks the tiles that read tile s for what its flags f say changed.
    void MarkFrom(int s, std::uint16_t f);
    void ClearTouched();
    // Whether a cell tile t reads changed since the last generation, by the flags.
    bool ReadsChangeSinceLast(int t) const;
    int Parts(int threads, int tiles) const;
    int AllParts(int threads) const;
    // Every tile, its results in m_results by tile.
    void RunAllTiles(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int parts);

    int m_width = 0;
    int m_height = 0;
    int m_tilesX = 0;
    int m_tilesY = 0;
    Topology m_topology = Plain;
    std::uint8_t m_rule[18] = {};
    bool m_shaped = false;

    bool m_known = false; // the flags describe the last generation
    bool m_twoBackUnknown = false; // ... but not the one before it
    int m_phase = 0; // the tally index of the source buffer's cells
    int m_denseLeft = 0; // generations the dense step still runs before the next look
    int m_denseRun = 64; // the length of the next dense run
    std::int64_t m_computedCount = 0;

    // Per tile, index tx * m_tilesY + ty: what changed in its last generation (TileCounts'
    // bits), and the marks it got for the next: kChangedSinceLast and kChangedSinceTwoBack when
    // a cell it reads changed that way.
    std::vector<std::uint16_t> m_flags;
    std::vector<std::uint8_t> m_marks;
    std::vector<TileTally> m_tally;
    std::int64_t m_live[2] = {};
    std::int64_t m_nonWall[2] = {};
    std::vector<std::int32_t> m_marked; // tiles with a mark
    // The tiles whose flags mark others: after StepAll those with any flag, else those that
    // changed against two generations back.
    std::vector<std::int32_t> m_flagged;
    std::vector<std::int32_t> m_touched; // tiles edited since the last Step
    std::vector<std::uint16_t> m_touchedFlag; // the kChanged bits marked for each edited tile
    std::vector<std::int32_t> m_compute; // the tiles the current Step computes
    std::vector<TileCounts> m_results; // by position in m_compute, or by tile
    std::vector<int> m_bandStart; // the first row of each tile row, and the height
    // The tiles that read a tile's cells through the border ring, besides its own 3 x 3
    // neighbourhood: m_ringReaders[m_ringStart[t]..m_ringStart[t + 1]).
    std::vector<std::int32_t> m_ringStart;
    std::vector<std::int32_t> m_ringReaders;
    // The tiles a tile reads through the ring: m_ringSources[m_sourceStart[t]..m_sourceStart[t + 1]).
    std::vector<std::int32_t> m_sourceStart;
    std::vector<std::int32_t> m_ringSources;
    // The tiles changed since TakeChangedTiles; a scratch list for it.
    CChangedTiles m_changed;
    std::vector<std::int32_t> m_taken;
};
