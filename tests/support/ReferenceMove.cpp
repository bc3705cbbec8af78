/*
 * Carries each cell to its shifted place: coordinates wrap where the topology joins those edges,
 * and cells that leave across an open edge are dropped.
 */
#include "ReferenceMove.h"

#include "RandomGrid.h"

namespace {

// The remainder lies in 0..n-1, and odd tells whether an odd number of spans was crossed: v = -1,
// n = 5 gives 4 with quotient -1, so odd is true.
std::int64_t FloorMod(std::int64_t v, std::int64_t n, bool& odd)
{
    std::int64_t q = v / n, r = v % n;
    if (r < 0) {
        r += n;
        --q;
    }
    odd = (q % 2) != 0;
    return r;
}

} // namespace

std::unique_ptr<CCellGrid> ReferenceMove(const CCellGrid& old, std::int32_t dx, std::int32_t dy)
{
    auto out = CopyGrid(old);
    out->Clear();
    // Set again after Clear, so that both match old whatever Clear resets.
    out->m_generation = old.m_generation;
    out->m_density = old.m_density;
    const std::int64_t W = old.m_width, H = old.m_height;
    const int t = old.m_topology;
    const bool colsWrap = t != Plain && t != PillerUD && t != MobiusUD;
    const bool rowsWrap = t != Plain && t != PillerLR && t != MobiusLR;
    for (std::int64_t x = 0; x < W; ++x) {
        for (std::int64_t y = 0; y < H; ++y) {
            std::int64_t tx = x + dx, ty = y + dy;
            bool oddX = false, oddY = false;
            if (colsWrap)
                tx = FloorMod(tx, W, oddX);
            if (rowsWrap)
                ty = FloorMod(ty, H, oddY);
            if (tx < 0 || tx >= W || ty < 0 || ty >= H)
                continue;
            // Two twisted crossings cancel, so only an odd count mirrors the source: with H = 4,
            // row 0 then takes its value from row 3.
            std::int64_t sx = x, sy = y;
            if ((t == MobiusLR || t == KleinLR) && oddX)
                sy = H - 1 - y;
            if ((t == MobiusUD || t == KleinUD) && oddY)
                sx = W - 1 - x;
            out->SetCell(static_cast<int>(tx), static_cast<int>(ty),
                old.GetCell(static_cast<int>(sx), static_cast<int>(sy)));
        }
    }
    return out;
}
