/*
 * Compares text without regard to case, one character at a time, and splits longer text into
 * tagged lines.
 */
#include "PatternText.h"

namespace patterntext {

std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::string_view s, std::string_view end)
{
    return s.size() >= end.size() && StartsWithNoCase(s.substr(s.size() - end.size()), end);
}

void WriteTagLines(CArchive& ar, std::string_view tag, std::string_view text)
{
    // The piece without a line feed is the last, so empty text still writes one bare tag; "a\nb"
    // with the tag "#C " gives "#C a" and "#C b".
    for (;;) {
        const auto feed = text.find('\n');
        std::string line(tag);
        line += text.substr(0, feed);
        line += '\n';
        ar.WriteString(line);
        if (feed == std::string_view::npos)
            return;
        text.remove_prefix(feed + 1);
    }
}

} // namespace patterntext
