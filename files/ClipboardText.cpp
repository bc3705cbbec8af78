#include "ClipboardText.h"

#include "CArchive.h"
#include "CMemoryStream.h"
#include "PatternFile.h"
#include "RectOps.h"
#include "TextPicture.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::string_view kLife = "O";
constexpr std::string_view kSpace = ".";

// The picture with plain line feeds and a line feed after its last line; refuses any byte that is
// neither a cell nor a line end.
std::string Normalized(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n') {
            ++line;
        } else if (c != kLife[0] && c != kSpace[0]) {
            const unsigned char u = static_cast<unsigned char>(c);
            const std::string shown
                = u >= 0x20 && u < 0x7f ? "'" + std::string(1, c) + "'" : "byte " + std::to_string(u);
            throw CPatternError(
                kClipboardName, line, shown + " is not a cell of a text picture ('O' live, '.' empty)");
        }
        out += c;
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

} // namespace

std::string ClipboardText(const CCellGrid& grid, const CellRect& rect)
{
    CMemoryStream stream;
    {
        CArchive ar(&stream, CArchive::store);
        ExportPicture(ar, grid, rect, kLife, kSpace);
        ar.Close();
    }
    return stream.Data();
}

CellPattern ReadClipboardText(std::string_view text, std::int32_t maxWidth, std::int32_t maxHeight)
{
    const std::string picture = Normalized(text);
    CMemoryStream stream(picture);
    PictureSize size;
    {
        CArchive ar(&stream, CArchive::load);
        size = MeasurePicture(ar, kLife);
    }
    const std::int64_t width = size.longest;
    const std::int64_t height = size.lines - 1; // every line ends with a line feed
    if (width == 0 || height == 0)
        throw CPatternError(kClipboardName, 0, "no pattern (no cells)");
    if (width > maxWidth || height > maxHeight)
        throw CPatternError(kClipboardName, 0,
            "the pattern is " + std::to_string(width) + " x " + std::to_string(height)
                + " cells, larger than the " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight)
                + " grid");
    // The picture is placed on a grid of its own (16 x 16 at least) and its box taken out.
    CCellGrid grid;
    PrepareGrid(grid, size, 0, 0);
    stream.Rewind();
    {
        CArchive ar(&stream, CArchive::load);
        PlacePicture(ar, grid, 0, 0, kLife);
    }
    return ExtractPattern(grid, CellRect { 0, 0, static_cast<int>(width) - 1, static_cast<int>(height) - 1 });
}
