#include "StepKernel.h"

#include "CellTypes.h"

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
