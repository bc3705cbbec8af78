// Small text helpers that the pattern readers and writers of this folder share.
#pragma once

#include "CArchive.h"

#include <cctype>
#include <string>
#include <string_view>

namespace patterntext {

// ' ' and '\t': what separates the words of a line in the line-oriented formats.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// White space as <cctype> has it, line ends included.
inline bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// s without the characters at either end that `drop` holds.
inline std::string_view Trimmed(std::string_view s, bool (*drop)(char) = IsBlank)
{
    while (!s.empty() && drop(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && drop(s.back()))
        s.remove_suffix(1);
    return s;
}

inline char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
std::string Lowered(std::string_view s);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view end);

// The rest of a "#X text" line without the one blank that usually follows the tag.
inline std::string_view TagText(std::string_view line)
{
    auto text = line.substr(2);
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

// Each line of text (the pieces between line feeds) written after the tag, with a line feed.
void WriteTagLines(CArchive& ar, std::string_view tag, std::string_view text);

} // namespace patterntext
