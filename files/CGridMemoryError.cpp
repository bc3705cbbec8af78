/*
 * Formats the exception's message once, in the constructor, so that what() only hands out the
 * stored text.
 */
#include "CGridMemoryError.h"

#include "CCellGrid.h"

#include <algorithm>

std::string GridMemoryMessage(std::int64_t width, std::int64_t height)
{
    const auto w = std::clamp<std::int64_t>(width, CCellGrid::kMinSize, CCellGrid::kMaxSize);
    const auto h = std::clamp<std::int64_t>(height, CCellGrid::kMinSize, CCellGrid::kMaxSize);
    return "not enough memory for a " + std::to_string(w) + " x " + std::to_string(h) + " grid";
}

// The members keep the size as asked for; only the message shows the clamped one.
CGridMemoryError::CGridMemoryError(std::int32_t width, std::int32_t height)
    : m_width(width)
    , m_height(height)
    , m_strWhat(GridMemoryMessage(width, height))
{
}
