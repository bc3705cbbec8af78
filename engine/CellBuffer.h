// One cell buffer: W + 2 columns of Stride(H) bytes, column by column in one block, so that cell
// (x, y) for x in -1..W and y in -1..H (the interior plus a one-cell border ring) is byte
// (x + 1) * Stride(H) + (y + 1) of Data(). A column holds H + 2 bytes; columns of more than a
// few cache lines are padded to an odd number of whole lines, and row 0 of every column starts a
// line. Columns some power of two apart would all fall into the same few cache sets, so that the
// step's tiles, which read 64 rows of many columns, could not stay in the cache. A few spare
// bytes after the last column let vector code read a little past the end without leaving the
// allocation.
#pragma once

#include "CellTypes.h"

#include <cstddef>
#include <cstdint>

class CellBuffer {
public:
    static constexpr std::size_t kTailPadding = 64;
    // Columns of at least this many bytes are padded (see above).
    static constexpr std::size_t kPaddedColumn = 256;

    CellBuffer() = default;
    ~CellBuffer();
    CellBuffer(CellBuffer&& other) noexcept;
    CellBuffer& operator=(CellBuffer&& other) noexcept;
    CellBuffer(const CellBuffer&) = delete;
    CellBuffer& operator=(const CellBuffer&) = delete;

    // The distance between columns of a buffer `height` cells high.
    static std::size_t StrideFor(int height)
    {
        const std::size_t bytes = static_cast<std::size_t>(height) + 2;
        if (bytes < kPaddedColumn)
            return bytes;
        return ((bytes + 63) / 128 * 2 + 1) * 64;
    }

    // Byte count of a buffer of that shape, without the padding.
    static std::size_t BytesFor(int width, int height)
    {
        return static_cast<std::size_t>(width + 2) * StrideFor(height);
    }

    // Enough for that shape and for the shape turned a quarter: a turn reshapes the work buffer.
    static std::size_t BytesForEither(int width, int height)
    {
        return BytesFor(width, height) > BytesFor(height, width) ? BytesFor(width, height)
                                                                 : BytesFor(height, width);
    }

    // Gives the buffer a new shape over the same memory, which must be large enough. The
    // contents are left as they are (meaningless in the new shape).
    void Reshape(int width, int height);

    // Sets every byte, border ring included, to Empty.
    void Fill(std::uint8_t value = Empty);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::size_t Stride() const { return StrideFor(m_height); }
    std::size_t Capacity() const { return m_capacity; }
    bool IsNull() const { return m_data == nullptr; }

    // Column x (from -1 to W), pointing at its row 0: Column(x)[-1] and Column(x)[H] are ring cells.
    std::uint8_t* Column(int x) { return m_data + static_cast<std::size_t>(x + 1) * Stride() + 1; }
    const std::uint8_t* Column(int x) const
    {
        return m_data + static_cast<std::size_t>(x + 1) * Stride() + 1;
    }

    std::uint8_t* Data() { return m_data; }
    const std::uint8_t* Data() const { return m_data; }

    friend void Swap(CellBuffer& a, CellBuffer& b) noexcept;
    friend CellBuffer AllocColumns(int width, int height);

private:
    std::uint8_t* m_data = nullptr;
    void* m_block = nullptr; // what was allocated: m_data lies a little after its start
    std::size_t m_capacity = 0;
    int m_width = 0;
    int m_height = 0;
};

// A new buffer of that shape, every cell Empty, border ring included. Throws std::bad_alloc.
CellBuffer AllocColumns(int width, int height);

// Releases a buffer's memory; the buffer becomes null.
void FreeColumns(CellBuffer& buffer);
