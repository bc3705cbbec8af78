// The column pass behind TakeCensus and CCellGrid::EvolveCounted (GridCensus.h), here so that the
// step can count each band of columns right after computing it, while the band is in the cache.
//
// The hash of a column: its cells in chunks of 128 (past the last cell the chunk is padded with
// Empty), each cell as its class (Empty 0, Newborn and Survivor 1, Wall 2, WallLife 3). Byte i of
// a chunk's 32 packed bytes holds cells i, 32 + i, 64 + i and 96 + i, two bits each from the low
// end; each of the chunk's four 64-bit words then enters a multilinear hash, the product of its
// two halves each plus its own key, summed. The plain and the AVX2 column give the same numbers.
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
    std::int64_t stateSum; // the state bytes added up; not by the full AVX2 variant
    std::uint64_t hash; // this column's alone
};

// Adds the column's counts to c and sets c.hash to its hash; keys from CensusKeys().
void CensusColumnPlain(const std::uint8_t* column, int height, const std::uint64_t* keys, ColumnCensus& c);
// Need AVX2 at run time. The step's variant only adds up the states and hashes: with the live and
// non-wall counts of the kernels and the wall-life count, the sum gives the other counts.
void CensusColumnAvx2(const std::uint8_t* column, int height, const std::uint64_t* keys, ColumnCensus& c);
void StepCensusColumnAvx2(const std::uint8_t* column, int height, const std::uint64_t* keys, ColumnCensus& c);

const std::uint64_t* CensusKeys();

// Columns x0..x1-1 of the buffer into `part` (counts added, the columns' mixed hashes summed).
// With stateSum, the step's variant: the sum of the states is added there and the counts of
// `part` may stay out.
void CensusColumns(
    const CellBuffer& cells, int x0, int x1, GridCensus& part, std::int64_t* stateSum = nullptr);
// The grid's hash from the sum of its columns' and its size.
std::uint64_t FinishCensusHash(std::uint64_t columnSum, int width, int height);
