/*
 * Refuses an oversized pattern box while its sides are still 64-bit numbers, and allocates the
 * blank grid a pattern is read into; the second step clamps sizes instead of refusing them, so the
 * check has to come first.
 */
#include "PatternGrid.h"

#include "CGridMemoryError.h"
#include "PatternFile.h"

#include <algorithm>
#include <new>

void CheckPatternBox(
    const std::string& file, int line, std::uint64_t width, std::uint64_t height, std::int32_t maxSide)
{
    const auto limit = static_cast<std::uint64_t>(maxSide);
    if (width <= limit && height <= limit)
        return;
    const std::string m = std::to_string(maxSide);
    throw CPatternError(file, line,
        "pattern is " + std::to_string(width) + " x " + std::to_string(height) + " cells, larger than " + m
            + " x " + m);
}

std::unique_ptr<CCellGrid> NewPatternGrid(std::int64_t width, std::int64_t height)
{
    // A 3 x 5 pattern gets a 16 x 16 grid; clamping also makes the narrowing to 32 bits lossless.
    const auto w = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(width, CCellGrid::kMinSize, CCellGrid::kMaxSize));
    const auto h = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(height, CCellGrid::kMinSize, CCellGrid::kMaxSize));
    try {
        auto grid = std::make_unique<CCellGrid>();
        grid->Resize(w, h);
        grid->Clear();
        return grid;
    } catch (const std::bad_alloc&) {
        throw CGridMemoryError(w, h);
    }
}
