#include "DocumentFile.h"

#include "ByteMask.h"
#include "CFile.h"
#include "CFileException.h"
#include "CGridMemoryError.h"
#include "CSaveFile.h"
#include "CellPlacer.h"
#include "LineBlockReader.h"
#include "RowBand.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kLineMax = 1023;
constexpr int kCutLength = 512;
constexpr char kHeader[] = "Tessarel(Ver.4)";
constexpr char kStateLetters[kCellStateCount + 1] = "ABCDE";

// AppendRun with the line's length known; returns the new length.
int AppendRunAt(char* line, int length, int state, std::int64_t count)
{
    if (count <= 0 || state < 0 || state >= kCellStateCount)
        return length;
    line[length++] = kStateLetters[state];
    if (count >= 2) {
        char digits[24];
        int n = 0;
        for (; count > 0; count /= 10)
            digits[n++] = static_cast<char>('0' + count % 10);
        while (n > 0)
            line[length++] = digits[--n];
    }
    line[length] = '\0';
    return length;
}

// Scans a decimal integer as "%d" does (blanks, a sign, digits); too large values saturate.
bool ScanInt(const char*& p, std::int32_t& value)
{
    const char* s = p;
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    std::int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
        v = std::min<std::int64_t>(v * 10 + (*s - '0'), std::int64_t(INT32_MAX) + 1);
    if (negative)
        v = -v;
    value = static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    p = s;
    return true;
}

void WriteRule(CArchive& ar, const std::uint8_t (&flags)[9])
{
    char line[11];
    for (int i = 0; i < 9; ++i)
        line[i] = flags[i] ? '1' : '0';
    line[9] = '\n';
    line[10] = '\0';
    ar.WriteString(line);
}

void ReadRule(const char* line, std::uint8_t (&flags)[9])
{
    const std::size_t length = std::strlen(line);
    for (std::size_t i = 0; i < 9; ++i)
        flags[i] = i < length && line[i] == '1';
}

// Grids from this many cells read their cell lines in blocks placed on several threads.
constexpr std::int64_t kBlockReadCells = std::int64_t(1) << 16;
// A block holds this much text; the reading goes one block ahead of the placing.
constexpr std::size_t kBlockBytes = std::size_t(1) << 22;
// Big enough for a band switch only every few blocks.
constexpr std::size_t kBlockBandBytes = std::size_t(1) << 24;

// Empty lines (also what NUL bytes make of a line) place no cell, so input of nothing else would
// be read for ever: this many in a row end the reading with an error. No document has them.
constexpr std::int64_t kEmptyLineLimit = 100000;

[[noreturn]] void ThrowEndless(const CArchive& ar)
{
    throw CFileException("read", ar.GetStream()->Name(),
        "it goes on with more than " + std::to_string(kEmptyLineLimit)
            + " empty lines (or lines of NUL bytes) in a row, which no document holds");
}

// Counts the empty lines in a row.
struct EmptyLines {
    const CArchive& ar;
    std::int64_t count = 0;
    void Add(std::int64_t lines)
    {
        count += lines;
        if (count > kEmptyLineLimit)
            ThrowEndless(ar);
    }
};

// Places blocks of lines read ahead on a thread of their own until the grid is full, the
// stream ends or a line longer than kLineMax comes; the archive is left right after the last
// line placed. false when there is no thread for the reading.
bool ReadBlocks(CArchive& ar, CellPlacer& placer, int threads, EmptyLines& empty)
{
    std::optional<LineBlockReader> reader;
    try {
        reader.emplace(ar, kBlockBytes, CellPlacer::kTextPadding);
    } catch (const std::system_error&) {
        return false;
    }
    std::size_t used = 0;
    for (;;) {
        const LineBlockReader::Block block = reader->Next();
        const std::int64_t remaining = placer.Remaining();
        used = block.size > 0 ? placer.PlaceText(block.text, block.size, threads, kLineMax) : 0;
        // A block that placed nothing holds empty lines only (up to their first NUL).
        if (used > 0 && placer.Remaining() == remaining) {
            empty.Add(std::count(block.text, block.text + used, '\n'));
        } else if (used > 0) {
            empty.count = 0;
        }
        if (used < block.size || block.size == 0 || placer.Full())
            break;
    }
    reader->Finish(used);
    return true;
}

void ReadCells(CArchive& ar, CCellGrid& grid, std::int32_t layoutWidth, char* line)
{
    static const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    bool blocks = layoutWidth == grid.m_width && threads > 1
        && std::int64_t(grid.m_width) * grid.m_height >= kBlockReadCells;
    CellPlacer placer(grid, layoutWidth, blocks ? kBlockBandBytes : RowBand::kDefaultBytes);
    // What comes where the blocks stop (the last line without a line end, a longer line in
    // segments) is read line by line, for a block's worth of text before the blocks try again.
    std::size_t lineText = kBlockBytes;
    std::size_t length = 0;
    EmptyLines empty { ar };
    while (!placer.Full()) {
        if (blocks && lineText >= kBlockBytes) {
            lineText = 0;
            blocks = ReadBlocks(ar, placer, threads, empty);
            if (placer.Full())
                break;
        }
        const char* text = ar.ReadStringInPlace(line, kLineMax, length);
        if (!text)
            break;
        lineText += length + 1;
        if (length == 0) {
            empty.Add(1);
            continue;
        }
        empty.count = 0;
        placer.PlaceLine(text, length);
    }
}

// The text after a run's letter for counts below 100, and the run's whole length (0 for a
// count of 0, which appends nothing).
struct ShortRunText {
    char digits[2];
    std::uint8_t length;
};
constexpr std::array<ShortRunText, 100> kShortRunText = [] {
    std::array<ShortRunText, 100> t {};
    for (int n = 1; n < 100; ++n) {
        t[n].length = static_cast<std::uint8_t>(n == 1 ? 1 : n < 10 ? 2 : 3);
        t[n].digits[0] = static_cast<char>(n < 10 ? '0' + n : '0' + n / 10);
        t[n].digits[1] = static_cast<char>('0' + n % 10);
    }
    return t;
}();

// The cell lines. The runs end where a cell differs from the one before it in row-major order,
// found 32 cells at a time by comparing each row with itself shifted by one; the text goes into
// one buffer of many lines that is handed to the archive whole.
void WriteCells(CArchive& ar, const CCellGrid& grid)
{
    constexpr std::int64_t kChunk = 1 << 16;
    std::vector<char> buffer(static_cast<std::size_t>(kChunk) + 64);
    char* const out = buffer.data();
    std::int64_t length = 0;
    std::int64_t lineStart = 0;
    int current = Empty;
    std::int64_t runStart = 0; // the cell number where the current run began
    const auto change = [&](std::int64_t k, int state) {
        const std::int64_t count = k - runStart;
        if (count < 100 && current < kCellStateCount) {
            out[length] = kStateLetters[current];
            std::memcpy(out + length + 1, kShortRunText[count].digits, 2);
            length += kShortRunText[count].length;
        } else {
            length = AppendRunAt(out, static_cast<int>(length), current, count);
        }
        current = state;
        runStart = k;
        if (length - lineStart > kCutLength) {
            out[length++] = '\n';
            // A line holds at most 523 characters.
            if (length > kChunk - 1024) {
                ar.Write(out, static_cast<std::size_t>(length));
                length = 0;
            }
            lineStart = length;
        }
    };

    const std::int32_t width = grid.m_width;
    RowBand band(grid);
    std::int64_t rowK = 0;
    for (std::int32_t y = 0; y < grid.m_height; ++y, rowK += width) {
        if (!band.Holds(y))
            band.Load(y);
        const std::uint8_t* row = band.Row(y);
        if (row[0] != current)
            change(rowK, row[0]);
        // Loads reach up to 31 bytes past the row, into its padding; those bits are masked off.
        for (std::int32_t x = 1; x < width; x += 32) {
            const auto at = [&](std::int32_t i) { return bytemask::Load16(row + i); };
            const std::uint32_t same0 = bytemask::EqualBytes(at(x), at(x - 1));
            const std::uint32_t same1 = bytemask::EqualBytes(at(x + 16), at(x + 15));
            std::uint32_t changes = ~(same0 | same1 << 16);
            if (width - x < 32)
                changes &= (std::uint32_t(1) << (width - x)) - 1;
            for (; changes != 0; changes &= changes - 1) {
                const std::int32_t i = x + std::countr_zero(changes);
                change(rowK + i, row[i]);
            }
        }
    }
    length = AppendRunAt(out, static_cast<int>(length), current, rowK - runStart);
    ar.Write(out, static_cast<std::size_t>(length));
}

} // namespace

std::int32_t DocumentGeneration(std::int64_t generation)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(generation, INT32_MIN, INT32_MAX));
}

void AppendRun(char* line, int state, int count)
{
    AppendRunAt(line, static_cast<int>(std::strlen(line)), state, count);
}

void WriteGrid(CArchive& ar, const CCellGrid& grid)
{
    char line[1024];
    ar.WriteString(kHeader);
    ar.WriteString("\n");
    std::snprintf(line, sizeof line, "%d %d\n", grid.m_width, grid.m_height);
    ar.WriteString(line);
    const int topology = grid.m_topology >= 0 && grid.m_topology < kTopologyCount ? grid.m_topology : Plain;
    ar.WriteString(kTopologyKeywords[topology]);
    ar.WriteString("\n");
    WriteRule(ar, grid.m_born);
    WriteRule(ar, grid.m_survive);
    // The field is a 32-bit "%d" number: a count beyond it is kept as the nearest value it holds.
    std::snprintf(line, sizeof line, "%d\n", DocumentGeneration(grid.m_generation));
    ar.WriteString(line);

    WriteCells(ar, grid);
}

void ReadGrid(CArchive& ar, CCellGrid& grid)
{
    char line[kLineMax + 1];
    if (!ar.ReadString(line, kLineMax)) // header, not examined
        return;

    if (!ar.ReadString(line, kLineMax))
        return;
    std::int32_t width = CCellGrid::kMinSize;
    std::int32_t height = CCellGrid::kMinSize;
    const char* p = line;
    if (ScanInt(p, width))
        ScanInt(p, height);
    try {
        grid.Resize(width, height);
    } catch (const std::bad_alloc&) {
        throw CGridMemoryError(width, height);
    }

    if (!ar.ReadString(line, kLineMax))
        return;
    const int topology = TopologyFromKeyword(line);
    if (topology >= 0)
        grid.m_topology = static_cast<Topology>(topology);

    if (!ar.ReadString(line, kLineMax))
        return;
    ReadRule(line, grid.m_born);
    if (!ar.ReadString(line, kLineMax))
        return;
    ReadRule(line, grid.m_survive);

    if (!ar.ReadString(line, kLineMax))
        return;
    std::int32_t generation = 0;
    p = line;
    ScanInt(p, generation);
    grid.SetGeneration(generation);

    ReadCells(ar, grid, width >= 1 ? width : grid.m_width, line);
}

void SaveDocument(const std::string& path, const CCellGrid& grid)
{
    CSaveFile file(path);
    CArchive ar(&file, CArchive::store);
    WriteGrid(ar, grid);
    ar.Close();
    file.Commit();
}

void LoadDocument(const std::string& path, CCellGrid& grid)
{
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ReadGrid(ar, grid);
    ar.Close();
    file.Close();
}
