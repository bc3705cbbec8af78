// A byte stream over memory: reads from a fixed text, or collects what is written.
#pragma once

#include "CByteStream.h"

#include <string>
#include <string_view>

class CMemoryStream : public CByteStream {
public:
    CMemoryStream() = default;
    // Reads the given bytes (copied).
    explicit CMemoryStream(std::string_view data);

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;

    // All bytes written so far (after those given to the constructor).
    const std::string& Data() const { return m_data; }
    // Starts reading again from the first byte.
    void Rewind() { m_nPos = 0; }

private:
    std::string m_data;
    std::size_t m_nPos = 0;
};
