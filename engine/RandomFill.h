// The random fill's cells, drawn from a history of rand()'s sequence (see RandSequence.h). The
// AVX2 version's file is built for another instruction set (see StepKernel.h).
#pragma once

#include "RandSequence.h"
#include "StepConfig.h"

#include <cstddef>
#include <cstdint>

// Cells laid out column by column: `height` cells a column, columns `stride` bytes apart.
struct CellColumns {
    std::uint8_t* first;
    std::size_t stride;
    std::uint64_t height;
};

// Copies n cells into cells at, at + 1, ... in column order.
void PutCells(const CellColumns& cells, std::uint64_t at, const std::uint8_t* from, std::size_t n);

// Fills cells at .. at + count - 1 with the draws that follow history h, one draw a cell.
void FillRandCells(const CellColumns& cells, std::uint64_t at, std::uint64_t count, const RandHistory& h,
    std::int32_t percent);
// The same on eight stretches of the sequence at once. Built on x86-64 only; needs AVX2 at run
// time.
void FillRandCellsAvx2(const CellColumns& cells, std::uint64_t at, std::uint64_t count, const RandHistory& h,
    std::int32_t percent);

// The random fill over `width` columns of cells.height cells: one rand() call a cell, column by
// column and top to bottom in each, Newborn when rand() % 100 < percent, else Empty; rand() is
// left where those calls leave it. Large areas draw straight from rand()'s sequence on the
// step's threads (see RandSequence.h) when the library's state can be read.
void FillRandomColumns(const CellColumns& cells, std::int32_t width, std::int32_t percent);

using RandFillFn = void (*)(const CellColumns& cells, std::uint64_t at, std::uint64_t count,
    const RandHistory& h, std::int32_t percent);
// AVX2 for the Avx2 path, else (ARM64 included) the plain fill.
RandFillFn RandFillFor(StepPath path);
