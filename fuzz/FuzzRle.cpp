// Fuzzes the RLE reader and the placing of its pattern: any bytes either read or give a
// CPatternError; what is read keeps the grid's invariants, makes a grid of exactly the pattern's
// box (at least 16 x 16, no more memory than that), reads the same through a small archive
// buffer; the placed grid written as RLE reads back to the same grid and info, and is written the
// same again.
#include "CArchive.h"
#include "CCellGrid.h"
#include "CMemoryStream.h"
#include "FuzzChecks.h"
#include "PatternIO.h"
#include "RleFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Patterns and bounded grids above this are skipped or refused: they would only make runs slow.
constexpr std::int32_t kMaxSide = 1024;
constexpr std::int64_t kMaxCells = std::int64_t(1) << 19;

std::optional<ReadPattern> Read(const std::string& text, int bufferSize)
{
    CMemoryStream in(text);
    CArchive ar(&in, CArchive::load, bufferSize);
    try {
        return ReadRle(ar, "fuzz.rle", kMaxSide);
    } catch (const CPatternError&) {
        return std::nullopt;
    }
}

// The cells of the grid that a bounded-grid suffix or our topology line would ask for, as
// generously as any reading of the digits after the colon goes.
std::int64_t BoundedCells(const ReadPattern& p)
{
    if (p.nTopology >= 0)
        return std::int64_t(p.nGridWidth) * p.nGridHeight;
    const auto colon = p.strRule.find(':');
    if (colon == std::string::npos)
        return 0;
    std::int64_t product = 1;
    int numbers = 0;
    for (std::size_t i = colon; i < p.strRule.size() && numbers < 2;) {
        if (!std::isdigit(static_cast<unsigned char>(p.strRule[i]))) {
            ++i;
            continue;
        }
        std::int64_t v = 0;
        for (; i < p.strRule.size() && std::isdigit(static_cast<unsigned char>(p.strRule[i])); ++i)
            v = std::min<std::int64_t>(v * 10 + (p.strRule[i] - '0'), kMaxCells + 1);
        product = std::min<std::int64_t>(product * std::max<std::int64_t>(v, 1), kMaxCells + 1);
        ++numbers;
    }
    return product;
}

void CheckSamePattern(const ReadPattern& a, const ReadPattern& b)
{
    fuzz::Require(a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height
            && a.bPositioned == b.bPositioned && a.strRule == b.strRule && a.generation == b.generation
            && a.info == b.info && a.nTopology == b.nTopology && a.nGridWidth == b.nGridWidth
            && a.nGridHeight == b.nGridHeight,
        "the archive's buffer size changes what is read");
    fuzz::CheckSameGrid(*a.pGrid, *b.pGrid, "the archive's buffer size changes the cells read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<ReadPattern> pattern = Read(text, 4096);
    if (!pattern)
        return 0;
    const CCellGrid& read = *pattern->pGrid;
    fuzz::CheckInvariants(read);
    fuzz::Require(read.m_width == std::max<std::int64_t>(16, pattern->width)
            && read.m_height == std::max<std::int64_t>(16, pattern->height),
        "the grid read is the pattern's box, at least 16 x 16, and no larger");

    const std::optional<ReadPattern> small = Read(text, fuzz::SmallBufferSize(size));
    fuzz::Require(small.has_value(), "the archive's buffer size makes a pattern fail");
    CheckSamePattern(*pattern, *small);

    if (BoundedCells(*pattern) > kMaxCells)
        return -1;
    const PatternInfo info = pattern->info;
    std::unique_ptr<CCellGrid> grid;
    try {
        grid = FinishPattern(*pattern, "fuzz.rle");
    } catch (const CPatternError&) {
        return 0;
    }
    fuzz::CheckInvariants(*grid);
    // Without a wall the two-state form is written, where a survivor is live as a newborn is.
    bool walls = false;
    for (int x = 0; x < grid->m_width; ++x)
        for (int y = 0; y < grid->m_height; ++y)
            walls |= grid->GetCell(x, y) == Wall || grid->GetCell(x, y) == WallLife;
    if (!walls)
        for (int x = 0; x < grid->m_width; ++x)
            for (int y = 0; y < grid->m_height; ++y)
                if (grid->GetCell(x, y) == Survivor)
                    grid->SetCell(x, y, Newborn);

    const std::string written = fuzz::WritePatternText(WriteRle, *grid, info);
    LoadedPattern back;
    try {
        back = ReadPatternBytes(written, "written.rle");
    } catch (const CPatternError&) {
        fuzz::Require(false, "what the writer makes reads back without error");
    }
    fuzz::Require(back.format == PatternFormat::Rle, "what the writer makes is found to be RLE");
    fuzz::CheckSameGrid(*grid, *back.pGrid, "a written pattern reads back to the same grid");
    fuzz::Require(back.info == info, "a written pattern reads back with the same name, author and comments");
    fuzz::Require(fuzz::WritePatternText(WriteRle, *back.pGrid, back.info, 7) == written,
        "a read-back pattern is written the same again");
    return 0;
}
