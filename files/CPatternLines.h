// The lines of a pattern file for the exchange-format readers: each line whole, without its line
// feed and without the carriage returns before it, NUL bytes and all, with its 1-based number for
// messages. A line of kMaxLine characters or more is refused (CPatternError), so that memory stays
// bounded whatever the input; no line of a valid pattern comes near it.
#pragma once

#include "CArchive.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CPatternLines {
public:
    static constexpr std::size_t kMaxLine = std::size_t(1) << 20;

    // name: the file's name for messages.
    CPatternLines(CArchive& ar, const std::string& name);
    CPatternLines(const CPatternLines&) = delete;
    CPatternLines& operator=(const CPatternLines&) = delete;

    // The next line, valid until the next call; false at the end of the archive (a last line
    // without a line feed is still a line). Stream failures propagate.
    bool Next(std::string_view& line);
    // The number of the line Next returned last (0 before the first).
    int Line() const { return m_nLine; }
    const std::string& Name() const { return m_strName; }

private:
    bool Fill();

    CArchive& m_ar;
    std::string m_strName;
    std::vector<char> m_buffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    std::string m_strLong; // a line that spans two fills of the buffer
    int m_nLine = 0;
    bool m_bEnd = false;
};

// A character for a message: 'x' when printable, else "byte 0x07".
std::string CharacterName(char c);
