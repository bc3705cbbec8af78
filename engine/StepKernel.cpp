#include "StepKernel.h"

#include "CellTypes.h"

#include <cstring>

void MakeStepTables(const std::uint8_t born[9], const std::uint8_t survive[9], StepTables& t)
{
    t = StepTables {};
    t.live[Newborn] = 1;
    t.live[Survivor] = 1;
    t.live[WallLife] = 1;
    for (int sum = 0; sum <= 9; ++sum) {
        // An Empty cell adds nothing to its own sum, a live one adds 1.
        t.born[sum] = (sum <= 8 && born[sum]) ? Newborn : Empty;
        t.survive[sum] = (sum >= 1 && survive[sum - 1]) ? Survivor : Empty;
    }
    for (int sum = 0; sum < 16; ++sum) {
        t.next[Empty][sum] = t.born[sum];
        t.next[Newborn][sum] = t.survive[sum];
        t.next[Survivor][sum] = t.survive[sum];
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
            nonWall += next <= Survivor;
            live += next == Newborn || next == Survivor;
            above = here;
            here = below;
        }
        counts.nonWall += nonWall;
        counts.live += live;
    }
    return counts;
}

TileCounts StepTilePlain(const StepSpan& span, const StepTables& t, int x0, int x1, int y0, int y1)
{
    const std::size_t stride = span.stride;
    TileCounts counts {};
    std::uint8_t sinceLast = 0;
    std::uint8_t sinceTwoBack = 0;
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* left = span.src + static_cast<std::size_t>(x) * stride + 1;
        const std::uint8_t* mid = left + stride;
        const std::uint8_t* right = mid + stride;
        std::uint8_t* out = span.dst + static_cast<std::size_t>(x + 1) * stride + 1;
        int above = t.live[left[y0 - 1]] + t.live[mid[y0 - 1]] + t.live[right[y0 - 1]];
        int here = t.live[left[y0]] + t.live[mid[y0]] + t.live[right[y0]];
        for (int y = y0; y < y1; ++y) {
            const int below = t.live[left[y + 1]] + t.live[mid[y + 1]] + t.live[right[y + 1]];
            const std::uint8_t next = t.next[mid[y] & 7][above + here + below];
            sinceLast |= next ^ mid[y];
            sinceTwoBack |= next ^ out[y];
            out[y] = next;
            counts.nonWall += next <= Survivor;
            counts.live += next == Newborn || next == Survivor;
            above = here;
            here = below;
        }
    }
    counts.changed = static_cast<std::uint8_t>(
        (sinceLast ? kChangedSinceLast : 0) | (sinceTwoBack ? kChangedSinceTwoBack : 0));
    return counts;
}

TileCounts StepTileSsse3(const StepSpan& span, const StepTables& t, int x0, int x1, int y0, int y1)
{
    // The column kernel over the tile's rows, with the destination's old cells kept aside to
    // compare with.
    const int rows = y1 - y0;
    if (rows < 16 || rows > kMaxTileRows)
        return StepTilePlain(span, t, x0, x1, y0, y1);
    const std::size_t stride = span.stride;
    std::uint8_t before[kMaxTileRows];
    TileCounts counts {};
    bool sinceLast = false;
    bool sinceTwoBack = false;
    for (int x = x0; x < x1; ++x) {
        const std::size_t at = static_cast<std::size_t>(x + 1) * stride + 1 + static_cast<std::size_t>(y0);
        std::memcpy(before, span.dst + at, static_cast<std::size_t>(rows));
        const StepSpan rowsSpan { span.src + y0, span.dst + y0, stride, rows };
        const StepCounts c = StepColumnsSsse3(rowsSpan, t, x, x + 1);
        counts.live += static_cast<std::int32_t>(c.live);
        counts.nonWall += static_cast<std::int32_t>(c.nonWall);
        sinceLast
            = sinceLast || std::memcmp(span.dst + at, span.src + at, static_cast<std::size_t>(rows)) != 0;
        sinceTwoBack
            = sinceTwoBack || std::memcmp(span.dst + at, before, static_cast<std::size_t>(rows)) != 0;
    }
    counts.changed = static_cast<std::uint8_t>(
        (sinceLast ? kChangedSinceLast : 0) | (sinceTwoBack ? kChangedSinceTwoBack : 0));
    return counts;
}
