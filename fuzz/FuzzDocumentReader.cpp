// Fuzzes the document reader: any bytes read into a grid keep the grid's invariants, give what a
// plain reading of the format gives, read the same through a small archive buffer as through the
// usual one, and what the writer then makes of the grid reads back to the same grid and is
// written the same again.
#include "CCellGrid.h"
#include "FuzzChecks.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Grids above this many cells are skipped. Every run costs time in proportion to its grid (the
// reads, the plain reading, the comparisons, the writing), and from 65536 cells on the cell lines
// are read in blocks on threads of their own, which adds some milliseconds however little is
// read; mutated size lines ask for such grids so often that long campaigns slowed to 31 runs a
// second. Reading in blocks and rows wider than this are left to DocumentReaderTest.
constexpr std::int64_t kMaxCells = (std::int64_t(1) << 16) - 1; // 4095 x 16, 255 x 255

// A number as "%d" or strtol read it: blanks, a sign, digits; too large values saturate.
bool ScanNumber(
    const std::string& line, std::size_t& pos, std::int64_t& value, std::int64_t lowest, std::int64_t highest)
{
    std::size_t p = pos;
    while (p < line.size() && std::isspace(static_cast<unsigned char>(line[p])))
        ++p;
    const bool negative = p < line.size() && line[p] == '-';
    if (p < line.size() && (line[p] == '+' || line[p] == '-'))
        ++p;
    if (p >= line.size() || !std::isdigit(static_cast<unsigned char>(line[p])))
        return false;
    std::int64_t v = 0;
    for (; p < line.size() && std::isdigit(static_cast<unsigned char>(line[p])); ++p)
        v = std::min<std::int64_t>(v * 10 + (line[p] - '0'), std::int64_t(1) << 40);
    value = std::clamp<std::int64_t>(negative ? -v : v, lowest, highest);
    pos = p;
    return true;
}

// The size that the second line asks for, read the way the line archive splits lines (at most
// 1023 characters at a time, a carriage return before the line feed dropped).
std::int64_t RequestedCells(std::string_view text)
{
    std::size_t pos = 0;
    std::string line;
    for (int n = 0; n < 2; ++n) {
        if (pos >= text.size())
            return 0;
        line.clear();
        while (pos < text.size() && text[pos] != '\n' && line.size() < 1023)
            line += text[pos++];
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        }
    }
    // Numbers as "%d %d" reads them, too large ones taken as the largest (sscanf's own result
    // for those is undefined).
    std::int64_t size[2] = { 16, 16 };
    std::size_t p = 0;
    if (ScanNumber(line, p, size[0], INT32_MIN, INT32_MAX))
        ScanNumber(line, p, size[1], INT32_MIN, INT32_MAX);
    return fuzz::ClampedCells(size[0], size[1]);
}

// The tolerant reader written the plain way, for texts without NUL bytes and without lines long
// enough to come in segments: the lines present are applied in order (size, topology keyword,
// Born, Survive, generation), then the runs from line 7 on, laid out in rows of the width as
// written (the grid's width when that is below 1), until the first cell past the last row.
void ReadPlainly(std::string_view text, CCellGrid& grid)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        const bool feed = end != std::string_view::npos;
        if (!feed)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (feed && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = feed ? end + 1 : end;
    }
    const auto has = [&](std::size_t i) { return i < lines.size(); };
    std::int64_t written = 16;
    if (has(1)) {
        std::int64_t h = 16;
        std::size_t pos = 0;
        if (ScanNumber(lines[1], pos, written, INT32_MIN, INT32_MAX))
            ScanNumber(lines[1], pos, h, INT32_MIN, INT32_MAX);
        grid.Resize(static_cast<std::int32_t>(written), static_cast<std::int32_t>(h));
    }
    if (has(2) && TopologyFromKeyword(lines[2].c_str()) >= 0)
        grid.m_topology = static_cast<Topology>(TopologyFromKeyword(lines[2].c_str()));
    for (int r = 0; r < 2 && has(3 + r); ++r) {
        std::uint8_t* flags = r == 0 ? grid.m_born : grid.m_survive;
        for (std::size_t i = 0; i < 9; ++i)
            flags[i] = i < lines[3 + r].size() && lines[3 + r][i] == '1';
    }
    if (has(5)) {
        std::int64_t generation = 0;
        std::size_t pos = 0;
        ScanNumber(lines[5], pos, generation, INT32_MIN, INT32_MAX);
        grid.SetGeneration(static_cast<std::int32_t>(generation));
    }
    if (!has(1))
        return;
    const std::int64_t rowLength = written >= 1 ? written : grid.m_width;
    const std::int64_t end = rowLength * grid.m_height;
    std::int64_t k = 0;
    std::uint8_t state = Empty;
    for (std::size_t i = 6; i < lines.size() && k < end; ++i) {
        const std::string& line = lines[i];
        for (std::size_t pos = 0; pos < line.size() && k < end;) {
            const char c = line[pos];
            if (c >= 'A' && c <= 'E')
                state = static_cast<std::uint8_t>(c - 'A');
            std::size_t next = pos + 1;
            std::int64_t n = 0;
            if (!ScanNumber(line, next, n, INT64_MIN / 2, INT64_MAX / 2))
                next = pos + 1;
            pos = next;
            const std::int64_t stop = std::min(end, k + std::max<std::int64_t>(n, 1));
            while (k < stop) {
                const std::int64_t x = k % rowLength;
                if (x >= grid.m_width) {
                    k = std::min(stop, (k / rowLength + 1) * rowLength); // the rest of the row is outside
                    continue;
                }
                grid.SetCell(static_cast<std::int32_t>(x), static_cast<std::int32_t>(k / rowLength),
                    static_cast<CellState>(state));
                ++k;
            }
        }
    }
}

bool PlainlyReadable(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end - start >= 1000)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (RequestedCells(text) > kMaxCells)
        return -1;

    // A grid with content, so that the cells that the file does not describe are kept too.
    CCellGrid grid;
    for (int i = 0; i < 64; ++i)
        grid.SetCell((i * 7) % 64, i, static_cast<CellState>(i % kCellStateCount));
    const auto start = grid.Clone();
    fuzz::ReadDocument(text, grid);
    fuzz::CheckInvariants(grid);

    if (PlainlyReadable(text)) {
        auto plain = start->Clone();
        ReadPlainly(text, *plain);
        fuzz::CheckSameGrid(*plain, grid, "the reader reads what the plain reading of the format reads");
    }

    const int small = fuzz::SmallBufferSize(size);
    fuzz::ReadDocument(text, *start, small);
    fuzz::CheckSameGrid(grid, *start, "the archive's buffer size changes what is read");

    const std::string written = fuzz::WriteDocument(grid);
    CCellGrid back;
    fuzz::ReadDocument(written, back);
    fuzz::CheckSameGrid(grid, back, "a written document reads back to the same grid");
    fuzz::Require(fuzz::WriteDocument(back, small) == written, "a read-back grid is written the same again");
    return 0;
}
