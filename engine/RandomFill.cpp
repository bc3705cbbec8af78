#include "RandomFill.h"

#include <algorithm>
#include <cstring>

void PutCells(const CellColumns& cells, std::uint64_t at, const std::uint8_t* from, std::size_t n)
{
    std::uint64_t x = at / cells.height;
    std::uint64_t y = at % cells.height;
    while (n > 0) {
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(n, cells.height - y));
        std::memcpy(cells.first + x * cells.stride + y, from, k);
        from += k;
        n -= k;
        ++x;
        y = 0;
    }
}

void FillRandCells(const CellColumns& cells, std::uint64_t at, std::uint64_t count, const RandHistory& h,
    std::int32_t percent)
{
    RandHistory history = h;
    std::uint8_t chunk[4096];
    while (count > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof chunk));
        DrawRandCells(history, percent, chunk, n);
        PutCells(cells, at, chunk, n);
        at += n;
        count -= n;
    }
}

RandFillFn RandFillFor(StepPath path)
{
#if defined(TESSAREL_X86_PATHS)
    if (path == StepPath::Avx2)
        return FillRandCellsAvx2;
#endif
    (void)path;
    return FillRandCells;
}
