/*
 * Computes the next generation from lookup tables that MakeStepTables builds once from the rule.
 * The column kernel slides a three-by-three live sum down each column and looks up the next state
 * by old state and sum. The tile kernels do the same for a range of rows, and also compare the new
 * cells with the source and with what the destination held, so each old destination cell must be
 * read before it is overwritten.
 */
#include "StepKernel.h"

#include "CellTypes.h"

#include <cstring>

void MakeStepTables(const std::uint8_t born[9], const std::uint8_t survive[9], StepTables& t)
{
    t = StepTables {};
    t.live[Newborn] = 1;
    t.live[Survivor] = 1;
    t.live[WallLife] = 1;
    // The sum includes the cell itself, so a live cell with 3 live neighbours has sum 4 and reads
    // survive[3]. Sum 9 needs a live centre, so nothing is born there, and sum 0 cannot occur for
    // a live cell.
    for (int sum = 0; sum <= 9; ++sum) {
        // An Empty cell adds nothing to its own sum, a live one adds 1.
        t.born[sum] = (sum <= 8 && born[sum]) ? Newborn : Empty;
        t.survive[sum] = (sum >= 1 && survive[sum - 1]) ? Survivor : Empty;
    }
    for (int sum = 0; sum < 16; ++sum) {
        t.next[Empty][sum] = t.born[sum];
        t.next[Newborn][sum] = t.survive[sum];
        t.next[Survivor][sum] = t.survive[sum];
        // Walls keep their state whatever the sum.
        t.next[Wall][sum] = Wall;
        t.next[WallLife][sum] = WallLife;
    }
}

StepCounts StepColumnsPlain(const StepSpan& span, const StepTables& t, int x0, int x1)
{
    const int h = span.height;
    const std::size_t stride = span.stride;
    StepCounts counts {};
    for (int x = x0; x < x1; ++x) {
        // The border shifts storage by one column and one row, so x * stride + 1 is row 0 of
        // column x - 1. For x = 0 that is the border column, and index -1 is the border row.
        const std::uint8_t* left = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = left + stride;
        const std::uint8_t* right = mid + stride;
        std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        // Rolling sums of three rows across the three columns; their total is the block's sum.
        int above = t.live[left[-1]] + t.live[mid[-1]] + t.live[right[-1]];
        int here = t.live[left[0]] + t.live[mid[0]] + t.live[right[0]];
        std::int64_t nonWall = 0;
        std::int64_t live = 0;
        for (int y = 0; y < h; ++y) {
            const int below = t.live[left[y + 1]] + t.live[mid[y + 1]] + t.live[right[y + 1]];
            const std::uint8_t next = t.next[mid[y] & 7][above + here + below];
            out[y] = next;
            // Relies on the wall states being numbered above Survivor.
            nonWall += next <= Survivor;
            // WallLife is left out here, although t.live counts it as a live neighbour.
            live += next == Newborn || next == Survivor;
            // Moves the window down a row, so each step sums just one new row of three cells.
            above = here;
            here = below;
        }
        counts.nonWall += nonWall;
        counts.live += live;
    }
    return counts;
}

namespace {

// The kChanged bits of one kind of difference.
std::uint16_t ChangedBits(bool any, bool left, bool right, bool top, bool bottom)
{
    return static_cast<std::uint16_t>((any ? kChangedAny : 0) | (left ? kChangedLeft : 0)
        | (right ? kChangedRight : 0) | (top ? kChangedTop : 0) | (bottom ? kChangedBottom : 0));
}

} // namespace

// Works as StepColumnsPlain does, but starts its sums at row y0 - 1 and gathers differences as XOR
// bytes, which are nonzero where two states differ.
TileCounts StepTilePlain(const StepSpan& span, const StepTables& t, int x0, int x1, int y0, int y1)
{
    const std::size_t stride = span.stride;
    TileCounts counts {};
    // Per kind of difference (0: against the source, 1: against the old destination): any
    // cell, the first and last column, the first and last row.
    std::uint8_t any[2] = {}, left[2] = {}, right[2] = {}, top[2] = {}, bottom[2] = {};
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* l = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = l + stride;
        const std::uint8_t* r = mid + stride;
        std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        int above = t.live[l[y0 - 1]] + t.live[mid[y0 - 1]] + t.live[r[y0 - 1]];
        int here = t.live[l[y0]] + t.live[mid[y0]] + t.live[r[y0]];
        std::uint8_t column[2] = {};
        for (int y = y0; y < y1; ++y) {
            const int below = t.live[l[y + 1]] + t.live[mid[y + 1]] + t.live[r[y + 1]];
            const std::uint8_t next = t.next[mid[y] & 7][above + here + below];
            // Must come before out[y] is written, as out[y] still holds the older generation here.
            const std::uint8_t d[2]
                = { static_cast<std::uint8_t>(next ^ mid[y]), static_cast<std::uint8_t>(next ^ out[y]) };
            for (int k = 0; k < 2; ++k) {
                column[k] |= d[k];
                if (y == y0)
                    top[k] |= d[k];
                if (y == y1 - 1)
                    bottom[k] |= d[k];
            }
            out[y] = next;
            counts.nonWall += next <= Survivor;
            counts.live += next == Newborn || next == Survivor;
            above = here;
            here = below;
        }
        for (int k = 0; k < 2; ++k) {
            any[k] |= column[k];
            // In a tile one column wide, that column counts as both the first and the last.
            if (x == x0)
                left[k] = column[k];
            if (x == x1 - 1)
                right[k] = column[k];
        }
    }
    // Each set of flags fits in 5 bits, so multiplying by 32 puts the second above the first. Any
    // and left (3) against the source, with any and top (9) against the old destination, give 3 +
    // 9 * 32 = 291.
    counts.changed = static_cast<std::uint16_t>(
        ChangedBits(any[0], left[0], right[0], top[0], bottom[0]) * kChangedSinceLast
        + ChangedBits(any[1], left[1], right[1], top[1], bottom[1]) * kChangedSinceTwoBack);
    return counts;
}

#if defined(TESSAREL_X86_PATHS)
// Built with the SSSE3 column kernel it calls, on x86-64 only.
TileCounts StepTileSsse3(const StepSpan& span, const StepTables& t, int x0, int x1, int y0, int y1)
{
    // The column kernel over the tile's rows, with the destination's old cells kept aside to
    // compare with.
    const int rows = y1 - y0;
    // More than kMaxTileRows rows would overrun the buffer `before`.
    if (rows < 16 || rows > kMaxTileRows)
        return StepTilePlain(span, t, x0, x1, y0, y1);
    const std::size_t stride = span.stride;
    const std::size_t n = static_cast<std::size_t>(rows);
    std::uint8_t before[kMaxTileRows];
    TileCounts counts {};
    bool any[2] = {}, left[2] = {}, right[2] = {}, top[2] = {}, bottom[2] = {};
    for (int x = x0; x < x1; ++x) {
        const std::size_t at = static_cast<std::size_t>(x + 1) * stride + 1 + static_cast<std::size_t>(y0);
        // Saved first, because the kernel call below overwrites these cells.
        std::memcpy(before, span.dst + at, n);
        // Moving both pointers down by y0 makes the tile's first row the kernel's row 0, so its
        // rows -1 and `rows` are the tile's real neighbours in the source.
        const StepSpan rowsSpan { span.src + y0, span.dst + y0, stride, rows };
        const StepCounts c = StepColumnsSsse3(rowsSpan, t, x, x + 1);
        counts.live += static_cast<std::int32_t>(c.live);
        counts.nonWall += static_cast<std::int32_t>(c.nonWall);
        const std::uint8_t* now = span.dst + at;
        const std::uint8_t* old[2] = { span.src + at, before };
        for (int k = 0; k < 2; ++k) {
            // One comparison covers the whole column; the top and bottom flags then need only its
            // two end cells.
            const bool column = std::memcmp(now, old[k], n) != 0;
            any[k] = any[k] || column;
            if (x == x0)
                left[k] = column;
            if (x == x1 - 1)
                right[k] = column;
            top[k] = top[k] || now[0] != old[k][0];
            bottom[k] = bottom[k] || now[n - 1] != old[k][n - 1];
        }
    }
    counts.changed = static_cast<std::uint16_t>(
        ChangedBits(any[0], left[0], right[0], top[0], bottom[0]) * kChangedSinceLast
        + ChangedBits(any[1], left[1], right[1], top[1], bottom[1]) * kChangedSinceTwoBack);
    return counts;
}
#endif
