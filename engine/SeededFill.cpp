/*
 * Fills the grid in bands of columns, where a cell's draw depends only on the seed and its index,
 * so the bands share no generator state and their split cannot change the result.
 */
#include "SeededFill.h"

#include "CCellGrid.h"
#include "CopyColumns.h"

#include <algorithm>

namespace {

// SplitMix64's output function over a counter: every draw is a pure function of seed and index.
std::uint64_t SplitMix64(std::uint64_t seed, std::uint64_t index)
{
    std::uint64_t z = seed + (index + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void FillRandomSeeded(CCellGrid& grid, std::int32_t percent, std::uint64_t seed)
{
    const std::uint64_t p = static_cast<std::uint64_t>(std::clamp(percent, 0, 100));
    const std::uint64_t h = static_cast<std::uint64_t>(grid.m_height);
    ForColumnBands(grid.m_width, grid.m_height, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* column = grid.Column(x);
            // Indices run on from column to column: with h = 100, column 3 starts at 300.
            const std::uint64_t first = static_cast<std::uint64_t>(x) * h;
            for (std::uint64_t y = 0; y < h; ++y)
                column[y] = SplitMix64(seed, first + y) % 100 < p ? Newborn : Empty;
        }
    });
}
