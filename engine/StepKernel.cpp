#include "StepKernel.h"

StepRule MakeStepRule(const std::uint8_t born[9], const std::uint8_t survive[9])
{
    StepRule r {};
    for (int n = 0; n <= 8; ++n) {
        r.next[Empty][n] = born[n] ? Newborn : Empty;
        r.next[Newborn][n] = survive[n] ? Survivor : Empty;
        r.next[Survivor][n] = survive[n] ? Survivor : Empty;
        r.next[Wall][n] = Wall;
        r.next[WallLife][n] = WallLife;
    }
    return r;
}

namespace {

constexpr std::uint8_t kLive[8] = { 0, 1, 1, 0, 1, 0, 0, 0 };

inline int Live(std::uint8_t s) { return kLive[s & 7]; }

} // namespace

StepCounts StepColumns(const CellBuffer& src, CellBuffer& dst, const StepRule& rule, int x0, int x1)
{
    const int h = src.Height();
    StepCounts counts;
    for (int x = x0; x < x1; ++x) {
        const std::uint8_t* left = src.Column(x - 1);
        const std::uint8_t* mid = src.Column(x);
        const std::uint8_t* right = src.Column(x + 1);
        std::uint8_t* out = dst.Column(x);
        // Rolling vertical sums of the three columns: each row's neighbourhood is the
        // three-by-three sum less the cell itself.
        int above = Live(left[-1]) + Live(mid[-1]) + Live(right[-1]);
        int here = Live(left[0]) + Live(mid[0]) + Live(right[0]);
        for (int y = 0; y < h; ++y) {
            const int below = Live(left[y + 1]) + Live(mid[y + 1]) + Live(right[y + 1]);
            const std::uint8_t self = mid[y];
            const int n = above + here + below - Live(self);
            const std::uint8_t next = rule.next[self][n];
            out[y] = next;
            counts.nonWall += next <= Survivor;
            counts.live += next == Newborn || next == Survivor;
            above = here;
            here = below;
        }
    }
    return counts;
}
