// Fuzzes the text-picture import, both passes. The first five bytes choose the life string
// (byte 0: its length 0..2; bytes 1 and 2: its characters) and the two margins (bytes 3 and 4);
// the rest is the picture. After the import the grid keeps its invariants, has the size that
// the sizing rule gives and the cells that a plain reading of the placing rule gives; exporting it and
// importing the picture again gives back every live cell; the two passes through a small archive buffer give
// the same grid; and the document writer's text of it reads back to the same grid.
#include "CArchive.h"
#include "CCellGrid.h"
#include "CMemoryStream.h"
#include "FuzzChecks.h"
#include "TextPicture.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::int64_t kMaxCells = std::int64_t(1) << 19; // 32000 x 16 still fits
constexpr std::int64_t kMaxRoundTripCells = std::int64_t(1) << 18;

// Small margins mostly; the top of the byte range picks the extremes, where sums overflow.
int Margin(std::uint8_t b)
{
    static constexpr int kExtremes[] = { INT_MIN, INT_MIN + 1, -INT_MAX / 2, -65536, -40000, -32000, -32001,
        -16, 16, 31984, 32000, 40000, INT_MAX / 2, INT_MAX, 1 << 30 };
    if (b < 200)
        return b - 100;
    return kExtremes[(b - 200) % std::size(kExtremes)];
}

std::int64_t Clamp(std::int64_t v)
{
    return std::clamp<std::int64_t>(v, CCellGrid::kMinSize, CCellGrid::kMaxSize);
}

// The sizing rule: lines = 1 + line feeds; the width is the most whole chunks of the life
// string's length in a line that ends with a line feed.
PictureSize ExpectedSize(std::string_view text, std::size_t chunk)
{
    PictureSize size;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        ++size.lines;
        size.longest = std::max<std::int64_t>(size.longest, static_cast<std::int64_t>((i - start) / chunk));
        start = i + 1;
    }
    return size;
}

void Import(std::string_view text, CCellGrid& grid, int lr, int tb, std::string_view life)
{
    ImportPicture(text, grid, lr, tb, life);
}

// The placing pass written the plain way: chunks of the life string's length, a line feed ends
// the row (the chunk read so far is dropped), the end of the text ends the pass, a chunk equal
// to the life string is Newborn at (x + M, y + T) when inside; a row that reaches the grid's
// width takes the line feed with it when less than a chunk comes before it.
void CheckPlacing(std::string_view text, const CCellGrid& grid, int lr, int tb, std::string_view life)
{
    const std::int64_t w = grid.m_width;
    const std::int64_t h = grid.m_height;
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(w * h), Empty);
    std::size_t pos = 0;
    for (std::int64_t y = 0; y < h && pos < text.size(); ++y) {
        std::int64_t x = 0;
        for (; x < w; ++x) {
            std::string_view chunk;
            const std::size_t start = pos;
            bool lineEnd = false;
            while (pos - start < life.size() && pos < text.size()) {
                if (text[pos++] == '\n') {
                    lineEnd = true;
                    break;
                }
            }
            if (lineEnd)
                break;
            if (pos - start < life.size())
                break; // the text ended inside the chunk
            chunk = text.substr(start, life.size());
            const std::int64_t cx = x + lr;
            const std::int64_t cy = y + tb;
            if (chunk == life && cx >= 0 && cx < w && cy >= 0 && cy < h)
                expected[static_cast<std::size_t>(cx * h + cy)] = Newborn;
        }
        if (x == w) {
            std::size_t left = 0;
            while (left < life.size() && pos + left < text.size() && text[pos + left] != '\n')
                ++left;
            if (left < life.size() && pos + left < text.size())
                pos += left + 1;
        }
    }
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            fuzz::Require(grid.GetCell(x, y) == expected[static_cast<std::size_t>(std::int64_t(x) * h + y)],
                "the placing pass puts the cells where the plain reading puts them");
}

// The two passes by hand, each through an archive with a small buffer.
void ImportInSmallPieces(std::string_view text, CCellGrid& grid, int lr, int tb, std::string_view life)
{
    const int small = fuzz::SmallBufferSize(text.size());
    CMemoryStream sizing(text);
    CArchive sizingArchive(&sizing, CArchive::load, small);
    const PictureSize size = MeasurePicture(sizingArchive, life);
    PrepareGrid(grid, size, lr, tb);
    CMemoryStream placing(text);
    CArchive placingArchive(&placing, CArchive::load, small);
    PlacePicture(placingArchive, grid, lr, tb, life);
}

// Export of the whole grid and import with margins 0 give every live cell back as Newborn, at
// the same place, in a grid one line higher (the last line feed starts one more, empty, line).
void CheckExportRoundTrip(const CCellGrid& grid, std::string_view life)
{
    std::string space(life.size(), '.');
    if (space == life)
        space.assign(life.size(), 'o');
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store);
    ExportPicture(ar, grid, WholeRect(grid), life, space);
    ar.Close();

    CCellGrid back;
    Import(stream.Data(), back, 0, 0, life);
    fuzz::CheckInvariants(back);
    fuzz::Require(back.m_width == grid.m_width, "re-imported picture has the grid's width");
    fuzz::Require(back.m_height == Clamp(grid.m_height + 1), "re-imported picture is one line higher");
    for (int x = 0; x < grid.m_width; ++x) {
        for (int y = 0; y < grid.m_height; ++y) {
            const CellState expected = IsLive(grid.GetCell(x, y)) ? Newborn : Empty;
            fuzz::Require(
                back.GetCell(x, y) == expected, "exported and re-imported cells come back in place");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return -1;
    const std::size_t lifeLength = data[0] % 3;
    const std::string life(reinterpret_cast<const char*>(data + 1), lifeLength);
    const int lr = Margin(data[3]);
    const int tb = Margin(data[4]);
    const std::string_view text(reinterpret_cast<const char*>(data + 5), size - 5);

    CCellGrid grid;
    grid.SetCell(3, 3, Survivor);
    grid.SetGeneration(9);

    if (life.empty()) {
        // Refused before anything is read or changed.
        const auto before = grid.Clone();
        bool refused = false;
        try {
            Import(text, grid, lr, tb, life);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        fuzz::Require(refused, "an empty life string is refused");
        fuzz::CheckSameGrid(grid, *before, "a refused import leaves the grid as it was");
        return 0;
    }

    const PictureSize expected = ExpectedSize(text, life.size());
    const std::int64_t width = Clamp(expected.longest + 2 * static_cast<std::int64_t>(lr));
    const std::int64_t height = Clamp(expected.lines + 2 * static_cast<std::int64_t>(tb));
    if (width * height > kMaxCells)
        return -1;

    const auto start = grid.Clone();
    Import(text, grid, lr, tb, life);
    fuzz::CheckInvariants(grid);
    ImportInSmallPieces(text, *start, lr, tb, life);
    fuzz::CheckSameGrid(grid, *start, "the archive's buffer size changes what is imported");
    fuzz::Require(grid.m_width == width && grid.m_height == height, "imported grid has the measured size");
    fuzz::Require(grid.m_generation == 0, "import starts at generation 0");
    CheckPlacing(text, grid, lr, tb, life);
    for (int x = 0; x < grid.m_width; ++x) {
        const std::uint8_t* column = grid.Column(x);
        fuzz::Require(std::all_of(column, column + grid.m_height,
                          [](std::uint8_t c) { return c == Empty || c == Newborn; }),
            "import places only Empty and Newborn");
    }

    const auto copy = grid.Clone();
    CCellGrid back;
    fuzz::ReadDocument(fuzz::WriteDocument(grid), back);
    fuzz::CheckSameGrid(grid, back, "an imported grid written as a document reads back the same");

    if (life.find('\n') == std::string::npos && width * height <= kMaxRoundTripCells)
        CheckExportRoundTrip(grid, life);
    fuzz::CheckSameGrid(grid, *copy, "export leaves the grid as it was");
    return 0;
}
