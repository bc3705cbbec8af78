/*
 * Splits an archive's text into lines without their line ends, reading through one fixed buffer.
 * Next returns a view into m_buffer when the whole line lies there, and gathers it in m_strLong
 * when it crosses a refill. Either way the view lasts only until the next call, which may
 * overwrite both.
 */
#include "CPatternLines.h"

#include "PatternFile.h"

#include <cstring>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string_view WithoutCarriageReturns(std::string_view line)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

CPatternLines::CPatternLines(CArchive& ar, const std::string& name)
    : m_ar(ar)
    , m_strName(name)
    , m_buffer(kBufferBytes)
{
}

bool CPatternLines::Fill()
{
    m_nPos = 0;
    m_nEnd = m_bEnd ? 0 : m_ar.Read(m_buffer.data(), m_buffer.size());
    if (m_nEnd == 0)
        m_bEnd = true;
    return m_nEnd > 0;
}

bool CPatternLines::Next(std::string_view& line)
{
    m_strLong.clear();
    bool any = false;
    for (;;) {
        if (m_nPos == m_nEnd && !Fill()) {
            // A last line without a line feed still counts; only an end with nothing before it
            // returns false.
            if (!any)
                return false;
            break;
        }
        any = true;
        const char* start = m_buffer.data() + m_nPos;
        const std::size_t left = m_nEnd - m_nPos;
        const void* feed = std::memchr(start, '\n', left);
        const std::size_t take
            = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) : left;
        // Checked before the append, so m_strLong stays below kMaxLine however long the line is.
        if (m_strLong.size() + take >= kMaxLine)
            throw CPatternError(m_strName, m_nLine + 1,
                "line is longer than " + std::to_string(kMaxLine - 1) + " characters");
        m_nPos += feed ? take + 1 : take;
        if (feed && m_strLong.empty()) {
            ++m_nLine;
            line = WithoutCarriageReturns(std::string_view(start, take));
            return true;
        }
        m_strLong.append(start, take);
        if (feed)
            break;
    }
    ++m_nLine;
    line = WithoutCarriageReturns(m_strLong);
    return true;
}

// Printable ASCII is quoted; a space, control character or byte from 0x7f is given in hex, so a
// tab reads byte 0x09.
std::string CharacterName(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7f)
        return std::string("'") + c + "'";
    static const char* const kHex = "0123456789abcdef";
    return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}
