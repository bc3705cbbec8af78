#include "ClipboardPattern.h"

namespace {
// Text with no header of its own is a plaintext picture, not a text picture of the document's
// import: the name decides only that.
constexpr char kClipboardName[] = "clipboard.cells";
constexpr char kClipboardLabel[] = "the clipboard";
}

std::string ClipboardPatternText(const CCellGrid& grid)
{
    return WritePatternBytes(grid, {}, PatternFormat::Rle);
}

LoadedPattern ReadClipboardPattern(std::string_view text)
{
    try {
        return ReadPatternBytes(text, kClipboardName);
    } catch (const CPatternError& e) {
        throw CPatternError(kClipboardLabel, e.m_nLine, e.m_strFault);
    }
}
