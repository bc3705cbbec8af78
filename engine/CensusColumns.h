// The column pass behind TakeCensus and CCellGrid::EvolveCounted (GridCensus.h), here so that the
// step can count each band of columns right after computing it, while the band is in the cache.
//
// The hash: each column in chunks of 64 cells from row 0 (past the last cell the chunk is padded
// with Empty), each cell as its class (Empty 0, Newborn and Survivor 1, Wall 2, WallLife 3). Byte
// i of a chunk's 16 packed bytes holds cells i, 16 + i, 32 + i and 48 + i, two bits each from the
// low end; each of the chunk's two 64-bit words enters a multilinear hash, the product of its two
// halves each plus its key, summed over the grid. Word j of chunk c in column x has the key
// CensusKeys()[2c + j] ^ ColumnKeys()[x], so the sum splits into any blocks of whole chunks: the
// sparse step keeps it per tile (tiles start at multiples of 64 rows) and adds up only the tiles
// it computed. The plain and the AVX2 column give the same numbers.
//
// Plain data without inline code, like StepKernel.h: the AVX2 file includes it too.
#pragma once

#include "CellBuffer.h"

#include <cstdint>

struct GridCensus;

struct ColumnCensus {
    std::int64_t newborn; // not counted by the step's AVX2 variant
    std::int64_t survivor; // not counted by the step's AVX2 variant
    std::int64_t wallLife; // not counted by the step's AVX2 variant
    std::int64_t wall; // Wall cells; not counted by the step's AVX2 variant
    std::int64_t stateSum; // the state bytes added up; not by the full AVX2 variant
    std::uint64_t hash; // this column's alone
};

// Rows `rows` of a column from `column`, which is a row that is a multiple of 64 (64 c): adds
// their counts to c and sets c.hash to their terms' sum. `keys`: CensusKeys() + 2 c;
// `columnKey`: ColumnKeys()[x].
using CensusColumnFn = void (*)(const std::uint8_t* column, int rows, const std::uint64_t* keys,
    std::uint64_t columnKey, ColumnCensus& c);
void CensusColumnPlain(const std::uint8_t* column, int rows, const std::uint64_t* keys,
    std::uint64_t columnKey, ColumnCensus& c);
// Need AVX2 at run time. The step's variant only adds up the states and hashes: with the live and
// non-wall counts of the kernels and the wall-life count, the sum gives the other counts.
void CensusColumnAvx2(const std::uint8_t* column, int rows, const std::uint64_t* keys,
    std::uint64_t columnKey, ColumnCensus& c);
void StepCensusColumnAvx2(const std::uint8_t* column, int rows, const std::uint64_t* keys,
    std::uint64_t columnKey, ColumnCensus& c);

// The column pass of the current step path: full counts, or (step) only the state sum.
CensusColumnFn CurrentCensusColumn(bool step);

const std::uint64_t* CensusKeys(); // two for each chunk of 64 rows
const std::uint64_t* ColumnKeys(); // one for each column

// Columns x0..x1-1 of the buffer into `part` (counts added, a wall count of -1 taken as 0, the
// columns' mixed hashes summed).
// With stateSum, the step's variant: the sum of the states is added there and the counts of
// `part` may stay out.
void CensusColumns(
    const CellBuffer& cells, int x0, int x1, GridCensus& part, std::int64_t* stateSum = nullptr);
// The grid's hash from the sum of its chunks' terms and its size.
std::uint64_t FinishCensusHash(std::uint64_t columnSum, int width, int height);
