/*
 * Builds pattern error messages and converts rules and topologies between text and the program's
 * own form. ParseRule and RuleString are counterparts: what RuleString writes, ParseRule reads
 * back to the same flags.
 */
#include "PatternFile.h"

#include "PatternText.h"

#include <cctype>

// A line of 0 or less means the fault belongs to no line, and the message leaves it out. File,
// line and fault are also kept separately.
CPatternError::CPatternError(const std::string& file, int line, const std::string& fault)
    : std::runtime_error(
        line > 0 ? file + ": line " + std::to_string(line) + ": " + fault : file + ": " + fault)
    , m_strFile(file)
    , m_nLine(line)
    , m_strFault(fault)
{
}

namespace {

using patterntext::IsSpace;
using patterntext::Lower;
using patterntext::Trimmed;

// Digits 0..8, each at most once; anything else fails.
bool ReadCounts(std::string_view digits, std::uint8_t flags[9])
{
    // Collected aside so that flags stays untouched when a later character fails. A repeated
    // digit, as in "33", is a fault.
    std::uint8_t seen[9] = {};
    for (char c : digits) {
        if (c < '0' || c > '8' || seen[c - '0'])
            return false;
        seen[c - '0'] = 1;
    }
    for (int i = 0; i < 9; ++i)
        flags[i] = seen[i];
    return true;
}

} // namespace

// Needs exactly one slash. An empty count list is valid, so "B/S" gives a rule with no births and
// no survivals. On failure only error is set; born and survive keep their values.
bool ParseRule(std::string_view text, std::uint8_t born[9], std::uint8_t survive[9], std::string& error)
{
    const auto trimmed = Trimmed(text, IsSpace);
    const auto slash = trimmed.find('/');
    std::uint8_t b[9] = {}, s[9] = {};
    bool ok = false;
    if (slash != std::string_view::npos && trimmed.find('/', slash + 1) == std::string_view::npos) {
        auto first = trimmed.substr(0, slash);
        auto second = trimmed.substr(slash + 1);
        // With letters either order works. Without them survival comes first: "23/3" is survival
        // on 2 and 3, birth on 3. A single letter, as in "B3/23", falls through to the plain form
        // and fails there.
        if (!first.empty() && Lower(first.front()) == 'b' && !second.empty() && Lower(second.front()) == 's')
            ok = ReadCounts(first.substr(1), b) && ReadCounts(second.substr(1), s);
        else if (!first.empty() && Lower(first.front()) == 's' && !second.empty()
            && Lower(second.front()) == 'b')
            ok = ReadCounts(first.substr(1), s) && ReadCounts(second.substr(1), b);
        else
            ok = ReadCounts(first, s) && ReadCounts(second, b);
    }
    if (!ok) {
        error = "rule \"" + std::string(trimmed)
            + "\" is not a birth/survival rule this program runs (B3/S23, 23/3 and the like)";
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        born[i] = b[i];
        survive[i] = s[i];
    }
    return true;
}

// The star follows the dimension it marks: KleinLR at 64 x 32 gives ":K64,32*", KleinUD
// ":K64*,32". An empty result means the topology has no suffix, which callers must handle.
std::string RuleGridSuffix(std::int32_t width, std::int32_t height, Topology topology)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    switch (topology) {
    case Plain:
        return ":P" + w + "," + h;
    case Torus:
        return ":T" + w + "," + h;
    case KleinLR:
        return ":K" + w + "," + h + "*";
    case KleinUD:
        return ":K" + w + "*," + h;
    case PillerLR:
    case PillerUD:
    case MobiusLR:
    case MobiusUD:
        break;
    }
    return "";
}

int TopologyFromAnyCase(std::string_view keyword)
{
    std::string upper(keyword);
    // The cast matters: toupper is undefined for negative values, which a plain char can hold.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return TopologyFromKeyword(upper.c_str());
}

std::string TopologyKeywordList()
{
    std::string list;
    for (int i = 0; i < kTopologyCount; ++i)
        list += std::string(i ? ", " : "") + kTopologyKeywords[i];
    return list;
}

// Digits come out in ascending order, so equal rules give equal text, such as "B3/S23".
std::string RuleString(const std::uint8_t born[9], const std::uint8_t survive[9])
{
    std::string text = "B";
    for (int i = 0; i < 9; ++i)
        if (born[i])
            text += static_cast<char>('0' + i);
    text += "/S";
    for (int i = 0; i < 9; ++i)
        if (survive[i])
            text += static_cast<char>('0' + i);
    return text;
}
