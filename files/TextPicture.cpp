/*
 * Turns a grid into a plain text picture and back, one line per row, with one byte string standing
 * for a live cell and another for the rest. Export copies rows through a RowBand into a line
 * buffer and on to the archive. Import needs two passes over the same bytes, since the grid must
 * have its size before cells can go in: MeasurePicture, PrepareGrid, then PlacePicture, in that
 * order. A source that can't be rewound is first spooled to a temporary file, within limits drawn
 * from the largest grid.
 */
#include "TextPicture.h"

#include "CFile.h"
#include "CGridMemoryError.h"
#include "CMemoryStream.h"
#include "CSaveFile.h"
#include "GridCells.h"
#include "RowBand.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Import steps through the text in pieces of life.size() bytes; with an empty string
// MeasurePicture would divide by zero.
void RequireLife(std::string_view life)
{
    if (life.empty())
        throw std::invalid_argument("the life string is empty");
}

} // namespace

// The edges are inclusive: a 5 x 3 grid gives 0, 0, 4, 2.
CellRect WholeRect(const CCellGrid& grid) { return CellRect { 0, 0, grid.m_width - 1, grid.m_height - 1 }; }

std::optional<CellRect> LiveRect(const CCellGrid& grid)
{
    return CellBox(grid, [](std::uint8_t s) { return IsLive(s); });
}

// The rectangle's edges are inclusive and are clipped to the grid, so an oversized one is allowed.
// Import reads life.size() bytes per cell, so a picture lines up again only when life and space
// have the same length.
void ExportPicture(
    CArchive& ar, const CCellGrid& grid, const CellRect& rect, std::string_view life, std::string_view space)
{
    const CellRect r { std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, grid.m_width - 1),
        std::min(rect.bottom, grid.m_height - 1) };
    if (r.right < r.left)
        return;
    RowBand band(grid);
    const std::size_t longest = std::max(life.size(), space.size());
    // Room for the worst row plus its line feed: 3 cells with "##" and "." need at most 3 * 2 + 1
    // = 7 bytes.
    std::vector<char> line(static_cast<std::size_t>(r.Width()) * longest + 1);
    for (std::int32_t y = r.top; y <= r.bottom; ++y) {
        // A new band holds no rows, so the first pass always loads; later loads happen only when y
        // leaves the band.
        if (!band.Holds(y))
            band.Load(y);
        const std::uint8_t* row = band.Row(y);
        char* out = line.data();
        if (life.size() == 1 && space.size() == 1) {
            for (std::int32_t x = r.left; x <= r.right; ++x)
                *out++ = IsLive(row[x]) ? life[0] : space[0];
        } else {
            for (std::int32_t x = r.left; x <= r.right; ++x) {
                const std::string_view& text = IsLive(row[x]) ? life : space;
                for (char c : text)
                    *out++ = c;
            }
        }
        *out++ = '\n';
        ar.Write(line.data(), static_cast<std::size_t>(out - line.data()));
    }
}

ExportResult ExportPictureFile(const std::string& path, const CCellGrid& grid, bool cutMargin,
    std::string_view life, std::string_view space)
{
    CellRect rect = WholeRect(grid);
    if (cutMargin) {
        const auto live = LiveRect(grid);
        // Returns before CSaveFile is constructed, so an export with nothing to write never gets
        // as far as the target path.
        if (!live)
            return ExportResult::NoData;
        rect = *live;
    }
    CSaveFile file(path);
    CArchive ar(&file, CArchive::store);
    ExportPicture(ar, grid, rect, life, space);
    // The archive is closed ahead of the commit so that its buffered bytes are in the file by
    // then.
    ar.Close();
    file.Commit();
    return ExportResult::Done;
}

// Sizes are in cells, not bytes: with a two-byte life string a line of 7 bytes counts as 3, the
// odd byte dropped. A line is counted when its line feed arrives; the byte count carries over from
// one buffer to the next.
PictureSize MeasurePicture(CArchive& ar, std::string_view life)
{
    RequireLife(life);
    const std::int64_t chunk = static_cast<std::int64_t>(life.size());
    PictureSize size;
    std::int64_t bytes = 0; // of the current line
    char buffer[4096];
    for (;;) {
        const std::size_t n = ar.Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        for (std::size_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                ++bytes;
                continue;
            }
            ++size.lines;
            size.longest = std::max(size.longest, bytes / chunk);
            bytes = 0;
        }
    }
    return size;
}

void PrepareGrid(CCellGrid& grid, const PictureSize& size, int lrMargin, int tbMargin)
{
    // The sums are made in 64 bits and clamped, so a huge picture or margin can't wrap round to a
    // plausible size. 10 cells with a margin of 2 give 14.
    const auto fit = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const std::int32_t width = fit(size.longest + 2 * std::int64_t(lrMargin));
    const std::int32_t height = fit(size.lines + 2 * std::int64_t(tbMargin));
    try {
        grid.Resize(width, height);
    } catch (const std::bad_alloc&) {
        throw CGridMemoryError(width, height);
    }
    // PlacePicture writes only the cells the text reaches; margins and the ends of short lines
    // rely on being cleared here.
    grid.Clear();
}

// Reads the text against the grid's present size, so PrepareGrid must have run. The end of the
// input may come anywhere: the rows placed so far are kept and a partial chunk is dropped.
void PlacePicture(CArchive& ar, CCellGrid& grid, int lrMargin, int tbMargin, std::string_view life)
{
    RequireLife(life);
    const std::int32_t width = grid.m_width;
    const std::int32_t height = grid.m_height;
    std::vector<char> chunk(life.size());
    RowBand band(grid);
    bool loaded = false;
    std::size_t carried = 0; // bytes of the next row's first chunk already read

    // Every row placed is one grid row, so the band moves forward only.
    struct StoreOnExit {
        RowBand& band;
        bool& loaded;
        // Runs on the early returns at the end of input and when a read throws, so the last band
        // reaches the grid either way. Declared after band, it is destroyed before it.
        ~StoreOnExit()
        {
            if (loaded)
                band.Store();
        }
    } storeOnExit { band, loaded };

    for (std::int32_t y = 0; y < height; ++y) {
        const std::int64_t gridY = std::int64_t(y) + tbMargin;
        const bool rowInside = gridY >= 0 && gridY < height;
        std::uint8_t* row = nullptr;
        if (rowInside) {
            const auto gy = static_cast<std::int32_t>(gridY);
            if (!loaded || !band.Holds(gy)) {
                // Load replaces the band's content, so the rows already placed must go back to the
                // grid first.
                if (loaded)
                    band.Store();
                band.Load(gy);
                loaded = true;
            }
            row = band.Row(gy);
        }
        std::int32_t x = 0;
        bool lineFeed = false;
        while (x < width) {
            std::size_t got = carried;
            // Only the first chunk of a row can come prefilled; the chunks after it start from
            // nothing.
            carried = 0;
            while (got < chunk.size()) {
                const int c = ar.ReadByte();
                if (c < 0)
                    return;
                if (c == '\n') {
                    lineFeed = true;
                    break;
                }
                chunk[got++] = static_cast<char>(c);
            }
            if (lineFeed)
                break;
            const std::int64_t gridX = std::int64_t(x) + lrMargin;
            // Whatever differs from life becomes Empty; the space string is never checked.
            if (row && gridX >= 0 && gridX < width)
                row[gridX] = std::memcmp(chunk.data(), life.data(), life.size()) == 0 ? Newborn : Empty;
            ++x;
        }
        if (lineFeed)
            continue;
        // The row is full. Less than a chunk before the line feed (none, the CR of a CRLF line, a
        // partial chunk the sizing pass did not count) ends the line with this row, not with an
        // empty one after it; a whole chunk or more goes on in the next row.
        std::size_t left = 0;
        int c = 0;
        // With life "##" and a full row followed by CR LF, left stops at 1 and nothing is carried.
        // Two more bytes before the line feed would be the next row's first cell.
        while (left < chunk.size() && (c = ar.ReadByte()) >= 0 && c != '\n')
            chunk[left++] = static_cast<char>(c);
        if (c < 0)
            return;
        if (left == chunk.size())
            carried = left;
    }
}

namespace {

// Both passes over a stream that rewind() takes back to its start: the picture is measured, the
// grid sized for it, then the picture placed.
template <typename Rewind>
void ImportTwice(CByteStream& stream, CCellGrid& grid, int lrMargin, int tbMargin, std::string_view life,
    Rewind rewind, bool* pGridChanged)
{
    PictureSize size;
    {
        // The scope ends this archive before the rewind; the second pass needs a fresh one, as
        // this one may have read ahead.
        CArchive ar(&stream, CArchive::load);
        size = MeasurePicture(ar, life);
    }
    PrepareGrid(grid, size, lrMargin, tbMargin);
    // Set once the old cells are gone, so a caller sees it even if placing then throws.
    if (pGridChanged)
        *pGridChanged = true;
    rewind();
    CArchive ar(&stream, CArchive::load);
    PlacePicture(ar, grid, lrMargin, tbMargin, life);
}

void ImportTwice(
    CFile& file, CCellGrid& grid, int lrMargin, int tbMargin, std::string_view life, bool* pGridChanged)
{
    ImportTwice(
        file, grid, lrMargin, tbMargin, life, [&file] { file.SeekToBegin(); }, pGridChanged);
}

} // namespace

void ImportPicture(std::string_view bytes, CCellGrid& grid, int lrMargin, int tbMargin, std::string_view life)
{
    RequireLife(life);
    CMemoryStream stream(bytes);
    ImportTwice(
        stream, grid, lrMargin, tbMargin, life, [&stream] { stream.Rewind(); }, nullptr);
}

// Returns false when the input was cut at a limit; the part before the cut is still imported.
bool ImportPictureStream(CByteStream& in, const std::string& name, CCellGrid& grid, int lrMargin,
    int tbMargin, std::string_view life, bool* pGridChanged)
{
    RequireLife(life);
    CFile spool;
    spool.OpenTemporary("a temporary copy of " + name);
    // A negative margin is taken off the size twice, so that many more lines still fit: with -5,
    // kMaxSize + 10. Widening before the negation keeps INT_MIN from overflowing.
    const std::int64_t maxLines
        = CCellGrid::kMaxSize + 2 * std::max<std::int64_t>(0, -std::int64_t(tbMargin));
    const std::int64_t maxLineBytes = static_cast<std::int64_t>(life.size())
        * (CCellGrid::kMaxSize + 2 * std::max<std::int64_t>(0, -std::int64_t(lrMargin)) + 1);
    // The most that the placing pass takes: each row of the largest grid, a chunk more and its
    // line feed.
    const std::int64_t maxBytes
        = std::int64_t(CCellGrid::kMaxSize) * ((CCellGrid::kMaxSize + 1) * std::int64_t(life.size()) + 1);
    std::int64_t lines = 0;
    std::int64_t lineBytes = 0;
    std::int64_t bytes = 0;
    bool complete = true;
    std::vector<char> buffer(65536);
    while (complete) {
        const std::size_t n = in.Read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        std::size_t keep = 0;
        for (; keep < n; ++keep) {
            if (buffer[keep] == '\n') {
                lineBytes = 0;
                if (++lines == maxLines) {
                    ++keep;
                    complete = false;
                    break;
                }
            } else if (++lineBytes > maxLineBytes || bytes + std::int64_t(keep) >= maxBytes) {
                // MeasurePicture counts only lines that end in a line feed, so the cut line needs
                // one. It overwrites the byte that broke the limit.
                buffer[keep++] = '\n'; // the line ends at the cut
                complete = false;
                break;
            }
        }
        spool.Write(buffer.data(), keep);
        bytes += static_cast<std::int64_t>(keep);
        // Whether anything was left: only what the stream holds after the cut tells.
        if (!complete && keep == n && lineBytes == 0 && in.Read(buffer.data(), 1) == 0)
            complete = true;
        if (!complete)
            break;
    }
    spool.SeekToBegin();
    ImportTwice(spool, grid, lrMargin, tbMargin, life, pGridChanged);
    spool.Close();
    return complete;
}

bool ImportPictureFile(const std::string& path, CCellGrid& grid, int lrMargin, int tbMargin,
    std::string_view life, bool* pGridChanged)
{
    RequireLife(life);
    // Opened once: a file replaced between the passes can't mix two pictures, and a pipe or a
    // FIFO, which can't be read twice, is read once into a temporary copy.
    CFile file(path, CFile::modeRead);
    bool complete = true;
    // A regular file can be rewound, so both passes read it directly and no spool limits apply.
    if (file.IsRegularFile())
        ImportTwice(file, grid, lrMargin, tbMargin, life, pGridChanged);
    else
        complete = ImportPictureStream(file, path, grid, lrMargin, tbMargin, life, pGridChanged);
    file.Close();
    return complete;
}
