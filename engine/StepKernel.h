// The inner loop of one generation, kept apart from CCellGrid::Evolve so that the scheduler can
// run it on any column range, on any thread, with any instruction set.
//
// A kernel computes the next state of columns x0..x1-1 of a source buffer (whose border ring is
// already filled) into a destination buffer of the same shape and counts the result. It reads
// the source's columns x0-1..x1 and rows -1..H, and writes only rows 0..H-1 of its own columns,
// so kernels on disjoint column ranges may run at the same time.
//
// Every kernel gives the plain kernel's bytes and counts exactly.
//
// Everything here is plain data without inline code: the files built for other instruction sets
// include this header, and an inline function compiled there could be the copy the linker keeps.
#pragma once

#include <cstddef>
#include <cstdint>

// Live and non-wall cells of a generation. Zero it with StepCounts counts {}.
struct StepCounts {
    std::int64_t live;
    std::int64_t nonWall;
};

// The rule as byte tables indexed by the live sum of the whole three-by-three block, the cell
// itself included, so that no kernel has to take the cell back out of its sum.
struct StepTables {
    std::uint8_t live[16]; // 1 for a live state, by state
    std::uint8_t born[16]; // by sum: Newborn where an Empty cell is born, else Empty
    std::uint8_t survive[16]; // by sum: Survivor where a live cell survives, else Empty
    std::uint8_t next[8][16]; // by state and sum: the next state, for the plain kernel
};

void MakeStepTables(const std::uint8_t born[9], const std::uint8_t survive[9], StepTables& tables);

// A source and a destination buffer of the same shape: column x, row y is byte
// (x + 1) * stride + (y + 1) of data, stride = CellBuffer::StrideFor(height).
struct StepSpan {
    const std::uint8_t* src;
    std::uint8_t* dst;
    std::size_t stride;
    int height;
};

using StepKernelFn = StepCounts (*)(const StepSpan& span, const StepTables& tables, int x0, int x1);

StepCounts StepColumnsPlain(const StepSpan& span, const StepTables& tables, int x0, int x1);
// Built on x86-64 only; need SSSE3 and AVX2 at run time. See StepConfig.h for the choice.
StepCounts StepColumnsSsse3(const StepSpan& span, const StepTables& tables, int x0, int x1);
StepCounts StepColumnsAvx2(const StepSpan& span, const StepTables& tables, int x0, int x1);
// Built on ARM64 only, whose processors all have NEON.
StepCounts StepColumnsNeon(const StepSpan& span, const StepTables& tables, int x0, int x1);

// The census of the cells a census kernel writes, as sums from which the caller takes the counts
// (walls and wall-life cells never change in a step): with L wall-life cells, the Newborn and
// Survivor cells are classSum - 2 walls - L, the Survivor cells stateSum - classSum - walls.
// The hash as CensusColumns.h defines it, its terms summed over the columns.
struct StepCensus {
    std::int64_t walls; // Wall and WallLife cells
    std::int64_t stateSum; // the state bytes added up
    std::int64_t classSum; // the cells' hash classes added up (Empty 0, live 1, Wall 2, WallLife 3)
    std::uint64_t hash;
};

// A column kernel that takes the census of its new cells while they are in registers. `keys`:
// CensusKeys(); `columnKeys`: ColumnKeys() (CensusColumns.h), indexed by column. Its census is
// added to `census`, the walls only with countWalls (a caller that knows them saves the count).
// Built on x86-64 only; needs AVX2 at run time.
void StepCensusColumnsAvx2(const StepSpan& span, const StepTables& tables, int x0, int x1,
    const std::uint64_t* keys, const std::uint64_t* columnKeys, bool countWalls, StepCensus& census);

// One tile of the sparse step: columns x0..x1-1, rows y0..y1-1 (at most kMaxTileRows of them).
// It reads the source's columns x0-1..x1, rows y0-1..y1, and writes only its own cells. Besides
// the counts it says where the new cells differ from the source's (kChangedSinceLast times the
// kChanged bits) and from what the destination held before (kChangedSinceTwoBack times them):
// the destination holds the generation before the source's, so those bits stay clear where
// the tile repeats with period 2.
struct TileCounts {
    std::int32_t live;
    std::int32_t nonWall;
    std::uint16_t changed;
};

constexpr int kMaxTileRows = 192;
constexpr std::uint16_t kChangedAny = 1; // some cell
constexpr std::uint16_t kChangedLeft = 2; // a cell of the first column
constexpr std::uint16_t kChangedRight = 4; // of the last column
constexpr std::uint16_t kChangedTop = 8; // of the first row
constexpr std::uint16_t kChangedBottom = 16; // of the last row
constexpr std::uint16_t kChangedSinceLast = 1;
constexpr std::uint16_t kChangedSinceTwoBack = 32;
constexpr std::uint16_t kChangedAllSinceLast = 31;

using StepTileFn
    = TileCounts (*)(const StepSpan& span, const StepTables& tables, int x0, int x1, int y0, int y1);

// Every tile of one tile column, columns x0..x1-1 over the whole height, column by column as the
// cells lie in memory: band b is rows bandStart[b]..bandStart[b + 1]-1 (bandStart[0] = 0,
// bandStart[bands] = height) and gets out[b], as the tile kernel would give it. `scratch`: the
// caller's memory for the kernel, TileColumnScratchBytes(height, bands) bytes aligned to 32, so
// that a step allocates nothing on its threads (where running out of memory could not be
// reported).
using StepTileColumnFn = void (*)(const StepSpan& span, const StepTables& tables, int x0, int x1,
    const int* bandStart, int bands, TileCounts* out, void* scratch);
void StepTileColumnAvx2(const StepSpan& span, const StepTables& tables, int x0, int x1, const int* bandStart,
    int bands, TileCounts* out, void* scratch);
// 384 bytes of sums a band, and the column's row sums.
constexpr std::size_t TileColumnScratchBytes(int height, int bands)
{
    return static_cast<std::size_t>(bands) * 384 + (static_cast<std::size_t>(height) + 96 + 31) / 32 * 32;
}

// A tile of 64 x 64 cells in blocks of 8 columns by 32 rows: block g + 8k holds columns
// x0 + 8g..x0 + 8g + 7 and rows y0 + 32k..y0 + 32k + 31 of the tile at (x0, y0).
constexpr int kTileBlockColumns = 8;
constexpr int kTileBlockRows = 32;
constexpr int kTileBlocks = 16;
constexpr std::uint32_t kAllTileBlocks = 0xFFFF;

// What the blocks kernel did with the blocks it computed.
struct TileBlockCounts {
    std::int32_t liveChange; // their live cells, less the live cells the destination held there
    std::uint16_t changed; // the kChanged bits, as the tile kernel gives them, of their cells only
    // The computed blocks whose new cells differ from the source's (bit g + 8k) and from what
    // the destination held (bit 16 + g + 8k).
    std::uint32_t blocks;
};

// Computes only the blocks of `compute` (bits g + 8k) of a 64 x 64 tile whose rows and columns
// lie inside the grid; the destination keeps its cells in the others.
using StepTileBlocksFn = TileBlockCounts (*)(
    const StepSpan& span, const StepTables& tables, int x0, int y0, std::uint32_t compute);
TileBlockCounts StepTileBlocksAvx2(
    const StepSpan& span, const StepTables& tables, int x0, int y0, std::uint32_t compute);

// A path's tile kernels; `column` and `blocks` may be null, and then the tiles of a column go one
// by one, and each tile is computed whole.
struct TileKernels {
    StepTileFn tile;
    StepTileColumnFn column;
    StepTileBlocksFn blocks;
};

TileCounts StepTilePlain(const StepSpan& span, const StepTables& tables, int x0, int x1, int y0, int y1);
TileCounts StepTileSsse3(const StepSpan& span, const StepTables& tables, int x0, int x1, int y0, int y1);
TileCounts StepTileAvx2(const StepSpan& span, const StepTables& tables, int x0, int x1, int y0, int y1);
