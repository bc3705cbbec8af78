// A grid of the given size could not get its memory. Derives from std::bad_alloc, so a handler
// of that still catches it; what() reads "not enough memory for a W x H grid".
#pragma once

#include <cstdint>
#include <new>
#include <string>

class CGridMemoryError : public std::bad_alloc {
public:
    CGridMemoryError(std::int32_t width, std::int32_t height);
    const char* what() const noexcept override { return m_strWhat.c_str(); }

    std::int32_t m_width;
    std::int32_t m_height;

private:
    std::string m_strWhat;
};

// Clamps the size as CCellGrid::Resize does and formats the message for it.
std::string GridMemoryMessage(std::int64_t width, std::int64_t height);
