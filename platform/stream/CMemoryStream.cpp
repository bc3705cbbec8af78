/*
 * Keeps reading and writing on one string: Write appends at its end, while Read moves m_nPos
 * forward, so written bytes can be read too.
 */
#include "CMemoryStream.h"

#include <algorithm>
#include <cstring>

CMemoryStream::CMemoryStream(std::string_view data)
    : m_data(data)
{
}

std::size_t CMemoryStream::Read(void* buffer, std::size_t count)
{
    // m_nPos never passes the size, so the subtraction can't wrap around.
    const std::size_t n = std::min(count, m_data.size() - m_nPos);
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
}

void CMemoryStream::Write(const void* buffer, std::size_t count)
{
    m_data.append(static_cast<const char*>(buffer), count);
}
