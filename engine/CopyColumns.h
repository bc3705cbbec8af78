// Whole-grid work over bands of columns on the step's threads, and the interior copy for Clone.
#pragma once

#include "CThreadPool.h"
#include "CellBuffer.h"

#include <cstdint>

// Threads for a whole-grid operation in `parts` parts: the step's setting when one is forced,
// else one per 2^20 cells up to the cores; never more than there are parts.
int GridThreads(int width, int height, int parts);

// Runs band(x0, x1) over column ranges that cover 0..width-1, on GridThreads threads.
template <typename Band> void ForColumnBands(int width, int height, Band band)
{
    const int threads = GridThreads(width, height, width);
    auto part = [&](int t) {
        band(static_cast<int>(static_cast<std::int64_t>(width) * t / threads),
            static_cast<int>(static_cast<std::int64_t>(width) * (t + 1) / threads));
    };
    CThreadPool::Shared().Run(threads, part);
}

// Copies rows 0..H-1 of every column of `src` into `dst`, which has the same shape. Large grids
// go on several threads, so that the pages of a fresh buffer are faulted in side by side.
void CopyColumns(CellBuffer& dst, const CellBuffer& src);
