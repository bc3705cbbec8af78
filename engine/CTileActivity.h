// What the step knows about which parts of a grid change: the grid is cut into tiles of
// kTileWidth x kTileHeight cells (the last tile column and row take the remainder, up to twice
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
#include "TileCensus.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CTileActivity {
public:
    // 64 rows, so that the census's sums per 64 rows of a tile add up. 32 columns would compute a
    // third fewer cells of a gun's stream of gliders (and run it some 1.5 times as fast), but with
    // the census the bookkeeping of such tiles would pass 1 % of the cells' memory.
    static constexpr int kTileWidth = 64;
    static constexpr int kTileHeight = 64;

    // Also ends a dense run: the cells the choice was made on are gone.
    void Invalidate()
    {
        m_known = false;
        m_denseLeft = 0;
        m_censusKnown = false;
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
    // the whole new generation. With `census`, each computed tile is also counted for the
    // census (TileCensus.h), and NewbornCount() and HashSum() then hold the new generation's; the
    // first counted Step after anything else computes every tile.
    StepCounts Step(CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels,
        int threads, bool census = false);
    // After a counted Step: the new generation's Newborn cells and hash sum (CensusColumns.h).
    std::int64_t NewbornCount() const { return m_newborn[m_phase]; }
    std::uint64_t HashSum() const { return m_hashSum[m_phase]; }

    // Whether the dense step (on denseThreads threads) should run the next generations, `cells`
    // being the source of the next: decided from the tiles the next Step would compute, on the
    // threads it would use (`threads` as in Step); with nothing known (after an edit or a dense
    // run), from a sample of tiles stepped apart from the grid (TileSample.h), which starts a
    // new dense run when the grid is clearly dense and else leaves the choice to the tracked
    // tiles. The dense generations are recorded with DenseDone.
    bool PreferDense(int denseThreads, int threads, const CellBuffer& cells, const StepTables& tables,
        const TileKernels& kernels);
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
        std::uint16_t newborn[2]; // kept by counted Steps only
    };
    struct Bounds {
        int x0, x1, y0, y1;
    };
    // A tile's share of the hash for both buffers, kept like its tally.
    struct TileHash {
        std::uint64_t hash[2];
    };
    // What a thread's tiles changed of a buffer's census totals.
    struct alignas(64) CensusChange {
        std::int64_t newborn = 0;
        std::uint64_t hash = 0;
    };

    Bounds BoundsOf(int tile) const;
    void StartDenseRun();
    std::int32_t TileOf(int x, int y) const
    {
        return std::min(x / kTileWidth, m_tilesX - 1) * m_tilesY + std::min(y / kTileHeight, m_tilesY - 1);
    }
    void BuildRingReaders();
    // The tile's place in m_edgeTiles, or -1 for a tile away from the edges.
    int EdgeIndex(int t) const;
    void StepAll(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads);
    void StepMarked(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int threads);
    void RunTiles(
        CellBuffer& src, CellBuffer& dst, const StepTables& tables, const TileKernels& kernels, int parts);
    void Record(int tile, const TileCounts& counts, int phase);
    // Sets a tile's census for a buffer; change gets the difference.
    void StoreCensus(int tile, const TileCensus& census, int phase, CensusChange& change);
    void AddCensusChanges(const CensusChange* changes, int parts, int phase);
    // The totals of both buffers from the tiles.
    void SumCensus();
    // The census of every tile of both buffers.
    void CountAllTiles(const CellBuffer& src, const CellBuffer& dst, int parts);
    // The census of the source buffer's tiles edited since the last Step.
    void RecountTouched(const CellBuffer& src);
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
    // The blocks of tile t whose neighbourhood changed both ways, by the blocks and the
    // neighbours' flags; kWholeTile for a tile at the grid's edge or next to an edit, and right
    // after a step of every tile.
    std::uint32_t BlocksToCompute(int t) const;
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
    bool m_census = false; // the current Step counts its tiles for the census
    bool m_censusKnown = false; // m_tileHash is right for both buffers
    CensusTileFn m_censusTile = nullptr;
    int m_phase = 0; // the tally index of the source buffer's cells
    int m_denseLeft = 0; // generations the dense step still runs before the next look
    int m_denseRun = 64; // the length of the next dense run
    std::uint64_t m_looks = 0; // samples taken, which picks the next sample's tiles
    std::int64_t m_computedCount = 0;

    // Per tile, index tx * m_tilesY + ty: what changed in its last generation (TileCounts'
    // bits), and the marks it got for the next: kChangedSinceLast and kChangedSinceTwoBack when
    // a cell it reads changed that way.
    std::vector<std::uint16_t> m_flags;
    std::vector<std::uint8_t> m_marks;
    std::vector<TileTally> m_tally;
    std::int64_t m_live[2] = {};
    std::int64_t m_nonWall[2] = {};
    std::vector<TileHash> m_tileHash; // only once a counted Step ran
    std::int64_t m_newborn[2] = {};
    std::uint64_t m_hashSum[2] = {};
    std::vector<std::uint8_t> m_columnScratch; // the column kernel's, for each thread
    std::vector<std::int32_t> m_marked; // tiles with a mark
    // The tiles whose flags mark others: after StepAll those with any flag, else those that
    // changed against two generations back.
    std::vector<std::int32_t> m_flagged;
    std::vector<std::int32_t> m_touched; // tiles edited since the last Step
    std::vector<std::uint16_t> m_touchedFlag; // the kChanged bits marked for each edited tile
    std::vector<std::int32_t> m_compute; // the tiles the current Step computes
    std::vector<TileCounts> m_results; // by position in m_compute, or by tile
    // Per tile, like m_flags: the blocks (StepKernel.h) whose cells changed in its last
    // generation, since the generation before in the low 16 bits, against two back in the high.
    std::vector<std::uint32_t> m_blocks;
    // For each tile of m_compute, the blocks to compute, or kWholeTile; and, for those the
    // blocks kernel took, the blocks that changed, for m_blocks.
    std::vector<std::uint32_t> m_need;
    std::vector<std::uint32_t> m_resultBlocks;
    // How many tiles each thread computed in the last RunTiles of m_lastParts threads: the
    // shares of the next.
    std::vector<int> m_partTiles;
    int m_lastParts = 0;
    std::vector<int> m_bandStart; // the first row of each tile row, and the height
    // The tiles at the grid's edge, in tile order; e below is a tile's place among them.
    std::vector<std::int32_t> m_edgeTiles;
    // The tiles that read a tile's cells through the border ring, besides its own 3 x 3
    // neighbourhood: m_ringReaders[m_ringStart[e]..m_ringStart[e + 1]).
    std::vector<std::int32_t> m_ringStart;
    std::vector<std::int32_t> m_ringReaders;
    // The tiles a tile reads through the ring: m_ringSources[m_sourceStart[e]..m_sourceStart[e + 1]).
    std::vector<std::int32_t> m_sourceStart;
    std::vector<std::int32_t> m_ringSources;
    // The tiles changed since TakeChangedTiles; a scratch list for it.
    CChangedTiles m_changed;
    std::vector<std::int32_t> m_taken;
};
