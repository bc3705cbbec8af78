// A stream that hands out its bytes and then fails, as a disk may in the middle of a file.
#pragma once

#include "CByteStream.h"
#include "CFileException.h"

#include <algorithm>
#include <cstring>
#include <string>

class FailingStream : public CByteStream {
public:
    explicit FailingStream(std::string data)
        : m_data(std::move(data))
    {
    }
    std::size_t Read(void* buffer, std::size_t count) override
    {
        if (m_pos == m_data.size())
            throw CFileException("read", "disk", "Input/output error");
        const std::size_t n = std::min(count, m_data.size() - m_pos);
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    void Write(const void*, std::size_t) override { }

private:
    std::string m_data;
    std::size_t m_pos = 0;
};
