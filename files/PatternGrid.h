// What every exchange-format reader does once its pattern's live box is known: refuse a box
// larger than the largest grid, and make the pattern's own grid.
#pragma once

#include "CCellGrid.h"

#include <cstdint>
#include <memory>
#include <string>

// Coordinates a reader accepts: beyond this the differences of two no longer fit in 64 bits.
constexpr std::int64_t kPatternCoordinateLimit = std::int64_t(1) << 62;

// hi - lo for lo <= hi within the coordinate limit, without signed overflow.
inline std::uint64_t Span(std::int64_t lo, std::int64_t hi)
{
    return static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
}

// Throws CPatternError(file, line, "pattern is W x H cells, larger than M x M") when either side
// is larger than maxSide.
void CheckPatternBox(
    const std::string& file, int line, std::uint64_t width, std::uint64_t height, std::int32_t maxSide);

// A grid of width x height (at least 16 x 16), every cell Empty, Plain, B3/S23, generation 0.
// Throws CGridMemoryError.
std::unique_ptr<CCellGrid> NewPatternGrid(std::int64_t width, std::int64_t height);
