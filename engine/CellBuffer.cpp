#include "CellBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

CellBuffer::~CellBuffer() { std::free(m_block); }

CellBuffer::CellBuffer(CellBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_block(std::exchange(other.m_block, nullptr))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_width(std::exchange(other.m_width, 0))
    , m_height(std::exchange(other.m_height, 0))
{
}

CellBuffer& CellBuffer::operator=(CellBuffer&& other) noexcept
{
    if (this != &other) {
        CellBuffer tmp(std::move(other));
        Swap(*this, tmp);
    }
    return *this;
}

void Swap(CellBuffer& a, CellBuffer& b) noexcept
{
    std::swap(a.m_data, b.m_data);
    std::swap(a.m_block, b.m_block);
    std::swap(a.m_capacity, b.m_capacity);
    std::swap(a.m_width, b.m_width);
    std::swap(a.m_height, b.m_height);
}

void CellBuffer::Reshape(int width, int height)
{
    m_width = width;
    m_height = height;
}

void CellBuffer::Fill(std::uint8_t value)
{
    if (m_data)
        std::memset(m_data, value, BytesFor(m_width, m_height));
}

CellBuffer AllocColumns(int width, int height)
{
    const std::size_t bytes = CellBuffer::BytesForEither(width, height);
    // calloc hands out zeroed pages lazily, so a large grid costs only what it touches. Up to a
    // line more in front, so that row 0 of each column can start a line: row -1 is the last
    // byte of the line before.
    constexpr std::size_t kLine = 64;
    void* p = std::calloc(bytes + kLine + CellBuffer::kTailPadding, 1);
    if (!p)
        throw std::bad_alloc();
    const std::uintptr_t row0 = (reinterpret_cast<std::uintptr_t>(p) + kLine) & ~(kLine - 1);
#ifdef MADV_HUGEPAGE
    // Large buffers in huge pages where the system allows it: far fewer page faults when a grid
    // is first written (a clone, a resize), and fewer TLB misses in the step. Only a hint.
    constexpr std::uintptr_t kHuge = std::uintptr_t { 2 } << 20;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    CellBuffer b;
    b.m_block = p;
    b.m_data = static_cast<std::uint8_t*>(p) + (row0 - 1 - reinterpret_cast<std::uintptr_t>(p));
    b.m_capacity = bytes;
    b.m_width = width;
    b.m_height = height;
    return b;
}

void FreeColumns(CellBuffer& buffer) { CellBuffer released(std::move(buffer)); }
