/*
 * Turns a rectangle of a grid into clipboard text, as RLE or as a picture of 'O' and '.', and
 * turns pasted text back into a pattern. Reading starts in ReadClipboardText, which picks a path
 * by content: a pure picture, RLE, or whatever else ReadPatternBytes takes. Each path checks the
 * size against the caller's limits with RequireFits before it cuts the result out of a temporary
 * grid with ExtractPattern. What does not fit is refused with a CPatternError, never cropped.
 */
#include "ClipboardText.h"

#include "CArchive.h"
#include "CMemoryStream.h"
#include "GridCells.h"
#include "PatternFile.h"
#include "PatternIO.h"
#include "RectOps.h"
#include "RleFile.h"
#include "TextPicture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace {

constexpr std::string_view kLife = "O";

void RequireFits(std::int64_t width, std::int64_t height, std::int32_t maxWidth, std::int32_t maxHeight)
{
    if (width == 0 || height == 0)
        throw CPatternError(kClipboardName, 0, "no pattern (no cells)");
    if (width > maxWidth || height > maxHeight)
        throw CPatternError(kClipboardName, 0,
            "the pattern is " + std::to_string(width) + " x " + std::to_string(height)
                + " cells, larger than the " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight)
                + " grid");
}

// Only 'O', '.' and line ends: a text picture.
bool IsPicture(std::string_view text)
{
    // Empty text passes as well, since all_of holds for no characters, and so goes to ReadPicture.
    return std::all_of(
        text.begin(), text.end(), [](char c) { return c == 'O' || c == '.' || c == '\n' || c == '\r'; });
}

CellPattern ReadPicture(std::string_view text, std::int32_t maxWidth, std::int32_t maxHeight)
{
    // Plain line feeds, and one after the last line.
    std::string picture;
    picture.reserve(text.size() + 1);
    // Only a carriage return right before a line feed is dropped: "O.\r\n.O" becomes "O.\n.O", and
    // the step below adds the last line feed.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            picture += text[i];
    if (!picture.empty() && picture.back() != '\n')
        picture += '\n';
    CMemoryStream stream(picture);
    PictureSize size;
    {
        CArchive ar(&stream, CArchive::load);
        size = MeasurePicture(ar, kLife);
    }
    const std::int64_t height = size.lines - 1; // every line ends with a line feed
    // Checked before PrepareGrid, so an oversized picture is refused before a grid is made for it;
    // it also keeps the casts to int below in range.
    RequireFits(size.longest, height, maxWidth, maxHeight);
    // The picture is placed on a grid of its own (16 x 16 at least) and its box taken out.
    CCellGrid grid;
    PrepareGrid(grid, size, 0, 0);
    stream.Rewind();
    {
        CArchive ar(&stream, CArchive::load);
        PlacePicture(ar, grid, 0, 0, kLife);
    }
    // The corners are inclusive, hence the - 1. The box is the measured size, not that of the live
    // cells.
    return ExtractPattern(
        grid, CellRect { 0, 0, static_cast<int>(size.longest) - 1, static_cast<int>(height) - 1 });
}

// The size the RLE header line asks for (its "x = W" and "y = H"), -1 for what it lacks; the
// reader checks the line itself.
std::pair<std::int64_t, std::int64_t> RleHeaderSize(std::string_view text)
{
    std::pair<std::int64_t, std::int64_t> size { -1, -1 };
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t first = line.find_first_not_of(" \t\r");
        // Blank and '#' lines are skipped; the first other line is taken as the header, and the
        // break below ends the search there.
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        for (std::size_t at = first; at < line.size();) {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            std::string_view field = line.substr(at, comma - at);
            at = comma + 1;
            const std::size_t key = field.find_first_not_of(" \t");
            const std::size_t equals = field.find('=');
            if (key == std::string_view::npos || equals == std::string_view::npos)
                continue;
            // No digits leave 0. Growth stops once the value reaches 2^40, so it cannot overflow
            // yet still exceeds every 32-bit limit.
            std::int64_t value = 0;
            for (std::size_t i = field.find_first_not_of(" \t", equals + 1);
                 i < field.size() && field[i] >= '0' && field[i] <= '9' && value < (std::int64_t(1) << 40);
                 ++i)
                value = value * 10 + (field[i] - '0');
            const char name = static_cast<char>(std::tolower(static_cast<unsigned char>(field[key])));
            if (name == 'x')
                size.first = value;
            else if (name == 'y')
                size.second = value;
        }
        break;
    }
    return size;
}

CellPattern ReadRleText(std::string_view text, std::int32_t maxWidth, std::int32_t maxHeight)
{
    // Measured before the reader makes its grid, which takes the header's size.
    const auto [width, height] = RleHeaderSize(text);
    // A missing size is -1 and passes. When one side is too large, the other is raised to at least
    // 1, or RequireFits would report "no cells" instead: "x = 500" alone against 100 x 100 is
    // reported as 500 x 1.
    if (width > maxWidth || height > maxHeight)
        RequireFits(std::max<std::int64_t>(width, 1), std::max<std::int64_t>(height, 1), maxWidth, maxHeight);
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load);
    // The reader refuses a header beyond the larger side before it takes any memory.
    const ReadPattern pattern = ReadRle(ar, kClipboardName, std::max(maxWidth, maxHeight));
    // Still needed after the read: the reader was given only the larger limit, and a size of 0
    // passes the first check.
    RequireFits(pattern.width, pattern.height, maxWidth, maxHeight);
    return ExtractPattern(*pattern.pGrid,
        CellRect { 0, 0, static_cast<int>(pattern.width) - 1, static_cast<int>(pattern.height) - 1 });
}

} // namespace

std::string ClipboardText(const CCellGrid& grid, const CellRect& rect)
{
    CMemoryStream stream;
    {
        // The archive is closed and gone before the stream's data is taken.
        CArchive ar(&stream, CArchive::store);
        WriteRleCells(ar, grid, rect);
        ar.Close();
    }
    return stream.Data();
}

std::string ClipboardPicture(const CCellGrid& grid, const CellRect& rect)
{
    const CellRect r = ClipRect(rect, grid.m_width, grid.m_height);
    std::string text;
    if (r.IsEmpty())
        return text;
    // One more per row for its line feed: 3 x 2 cells take 8 characters.
    text.reserve(static_cast<std::size_t>(r.Height()) * static_cast<std::size_t>(r.Width() + 1));
    for (std::int32_t y = r.top; y <= r.bottom; ++y) {
        for (std::int32_t x = r.left; x <= r.right; ++x)
            text += IsLive(grid.GetCell(x, y)) ? 'O' : '.';
        text += '\n';
    }
    return text;
}

CellPattern ReadClipboardText(std::string_view text, std::int32_t maxWidth, std::int32_t maxHeight)
{
    if (IsPicture(text))
        return ReadPicture(text, maxWidth, maxHeight);
    const std::string name = kClipboardName;
    // The format is judged from the first 4096 characters at most.
    const std::optional<PatternFormat> format = DetectFormat(text.substr(0, 4096), name);
    if (format == PatternFormat::Rle)
        return ReadRleText(text, maxWidth, maxHeight);
    if (!format || *format == PatternFormat::TextPicture)
        throw CPatternError(kClipboardName, 0,
            "no pattern this program reads (RLE, a text picture of 'O' and '.', plaintext, Life 1.05 or "
            "1.06, Macrocell)");
    const LoadedPattern loaded = ReadPatternBytes(text, name);
    // Unlike the other two paths, this one trims to the occupied cells, so the limits apply to
    // that box and not to the loaded grid.
    const auto box = OccupiedRect(*loaded.pGrid);
    if (!box)
        throw CPatternError(kClipboardName, 0, "no pattern (no cells)");
    RequireFits(box->Width(), box->Height(), maxWidth, maxHeight);
    return ExtractPattern(*loaded.pGrid, *box);
}
