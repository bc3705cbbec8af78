// The interior copy of a whole grid, for Clone.
#pragma once

#include "CellBuffer.h"

// Copies rows 0..H-1 of every column of `src` into `dst`, which has the same shape. Large grids
// go on several threads (StepConfig's setting, else one per 2^20 cells up to the cores), so that
// the pages of a fresh buffer are faulted in side by side.
void CopyColumns(CellBuffer& dst, const CellBuffer& src);
