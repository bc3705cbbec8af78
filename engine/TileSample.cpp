#include "TileSample.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::uint64_t Mix(std::uint64_t x)
{
    // splitmix64's finaliser: consecutive seeds give unrelated tiles.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

TileSample SampleTiles(const CellBuffer& cells, const StepTables& tables, StepTileFn tile, int tileSize,
    int samples, std::uint64_t seed)
{
    // The interior tiles: tx in 1..tilesX - 2, so that the frame of two cells lies inside the grid.
    const int innerX = cells.Width() / tileSize - 2;
    const int innerY = cells.Height() / tileSize - 2;
    if (innerX <= 0 || innerY <= 0 || samples <= 0)
        return { 0, 0 };
    const std::int64_t inner = static_cast<std::int64_t>(innerX) * innerY;
    const int count = static_cast<int>(std::min<std::int64_t>(samples, inner));

    // Scratch buffers shaped as a CellBuffer of side tileSize + 4, padded for the vector kernels.
    const int side = tileSize + 4;
    const std::size_t stride = static_cast<std::size_t>(side) + 2;
    const std::size_t bytes = CellBuffer::BytesFor(side, side) + CellBuffer::kTailPadding;
    thread_local std::vector<std::uint8_t> scratch;
    scratch.assign(2 * bytes, Empty);
    std::uint8_t* a = scratch.data();
    std::uint8_t* b = scratch.data() + bytes;
    const StepSpan ab { a, b, stride, side };
    const StepSpan ba { b, a, stride, side };

    TileSample result { count, 0 };
    for (int i = 0; i < count; ++i) {
        const std::int64_t k = count == inner ? i : static_cast<std::int64_t>(Mix(seed + i) % inner);
        const int x0 = (1 + static_cast<int>(k / innerY)) * tileSize - 2;
        const int y0 = (1 + static_cast<int>(k % innerY)) * tileSize - 2;
        for (int c = 0; c < side; ++c)
            std::memcpy(a + static_cast<std::size_t>(c + 1) * stride + 1, cells.Column(x0 + c) + y0,
                static_cast<std::size_t>(side));
        // The next generation of the tile and a one-cell frame, then the one after of the tile,
        // into the first buffer: compared with it (two back) and with the second (the last).
        tile(ab, tables, 1, side - 1, 1, side - 1);
        const TileCounts next = tile(ba, tables, 2, side - 2, 2, side - 2);
        if ((next.changed & kChangedAny) && (next.changed & (kChangedAny * kChangedSinceTwoBack)))
            ++result.changing;
    }
    return result;
}
