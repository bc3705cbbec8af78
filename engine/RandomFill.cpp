/*
 * Fills a block of cells from rand()'s sequence, on several column bands at once where it can. A
 * large fill makes two real rand() calls, reserves the remaining draws, and lets each band jump
 * the shared history to its own first cell, so no band waits for another. Small fills, and those
 * whose reservation fails, call rand() cell by cell.
 */
#include "RandomFill.h"

#include "CopyColumns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The height must not be zero, even when n is 0, as the start is found by division. With height
// 100, at = 250 starts in column 2, row 50; 50 cells go there and the rest from the top of column
// 3.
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

void FillRandomColumns(const CellColumns& columns, std::int32_t width, std::int32_t percent)
{
    const std::uint64_t h = columns.height;
    const std::uint64_t cells = static_cast<std::uint64_t>(width) * h;
    if (cells == 0)
        return;
    std::uint64_t drawn = 0;
    // Returns the raw draw, which ReserveRandDraws compares with the library's state.
    auto drawOne = [&] {
        const int r = std::rand();
        const std::uint8_t cell = r % 100 < percent ? Newborn : Empty;
        PutCells(columns, drawn++, &cell, 1);
        return r;
    };
    // The two draws made first confirm that the library's state can be read.
    constexpr std::uint64_t kDirectCells = 1 << 16;
    if (cells >= kDirectCells) {
        const int beforeLast = drawOne();
        const int last = drawOne();
        RandHistory history;
        if (ReserveRandDraws(cells - drawn, beforeLast, last, history)) {
            const RandFillFn fill = RandFillFor(CurrentStepPath());
            ForColumnBands(width, static_cast<int>(h), [&](int x0, int x1) {
                // The history starts at cell `drawn`, so the first band skips the cells already
                // written. With h = 1, a band of column 0 alone gets from = 2 and to = 1, and the
                // test below keeps to - from from wrapping.
                const std::uint64_t from = std::max<std::uint64_t>(drawn, static_cast<std::uint64_t>(x0) * h);
                const std::uint64_t to = static_cast<std::uint64_t>(x1) * h;
                if (from < to)
                    fill(columns, from, to - from, AdvanceRandHistory(history, from - drawn), percent);
            });
            return;
        }
    }
    // Resumes after the cells already drawn: 0 for a small fill, 2 after a failed reservation,
    // which leaves rand() untouched.
    std::uint64_t y = drawn % h;
    for (int x = static_cast<int>(drawn / h); x < width; ++x, y = 0) {
        std::uint8_t* col = columns.first + static_cast<std::size_t>(x) * columns.stride;
        for (; y < h; ++y)
            col[y] = (std::rand() % 100 < percent) ? Newborn : Empty;
    }
}
