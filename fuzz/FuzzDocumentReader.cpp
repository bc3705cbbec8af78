// Fuzzes the document reader: any bytes read into a grid keep the grid's invariants, read the
// same through a small archive buffer as through the usual one, and what the writer then makes
// of the grid reads back to the same grid and is written the same again.
#include "CCellGrid.h"
#include "FuzzChecks.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Grids above this many cells are skipped: they would only make every run slow.
constexpr std::int64_t kMaxCells = std::int64_t(1) << 19; // 32000 x 16 still fits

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
    const char* p = line.c_str();
    for (std::int64_t& value : size) {
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        std::int64_t v = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            v = std::min<std::int64_t>(v * 10 + (*p - '0'), std::int64_t(1) << 32);
        value = negative ? -v : v;
    }
    return fuzz::ClampedCells(size[0], size[1]);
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
