// Fuzzes the Macrocell reader: any bytes either fail with a CPatternError or give a pattern
// that keeps the checks of every pattern reader; a small archive buffer reads the same (or fails
// the same); and what the writer makes of the pattern's grid reads back to the same cells,
// placed where the writer's suffix puts them, with the same rule, generation and info, and is
// written the same again.
#include "CArchive.h"
#include "CMemoryStream.h"
#include "FuzzChecks.h"
#include "MacrocellFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// The pattern, or the error's text as rule with no grid.
ReadPattern Read(const std::string& text, int bufferSize)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load, bufferSize);
    try {
        return ReadMacrocell(ar, "fuzz.mc", fuzz::kPatternMaxSide);
    } catch (const CPatternError& e) {
        ReadPattern failed;
        failed.strRule = e.what();
        return failed;
    }
}

std::string Write(const CCellGrid& grid, const PatternInfo& info)
{
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store);
    WriteMacrocell(ar, grid, info);
    ar.Close();
    return stream.Data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ReadPattern p = Read(text, CArchive::kDefaultBufferSize);
    const ReadPattern small = Read(text, fuzz::SmallBufferSize(size));
    if (!p.pGrid) {
        fuzz::Require(
            !small.pGrid && small.strRule == p.strRule, "a small archive buffer fails the same way");
        return 0;
    }
    fuzz::CheckReadPattern(p);
    fuzz::Require(small.pGrid != nullptr, "a small archive buffer reads the file too");
    fuzz::CheckSamePattern(p, small, "a small archive buffer reads the same pattern");

    CCellGrid& grid = *p.pGrid;
    grid.SetGeneration(static_cast<std::int32_t>(std::min<std::int64_t>(p.generation, INT32_MAX)));
    const std::string written = Write(grid, p.info);
    ReadPattern back = Read(written, CArchive::kDefaultBufferSize);
    fuzz::Require(back.pGrid != nullptr, "a written Macrocell file reads back");
    fuzz::CheckReadPattern(back);
    fuzz::Require(back.width == p.width && back.height == p.height, "the box comes back");
    if (p.width > 0)
        fuzz::Require(back.left == -(grid.m_width / 2) && back.top == -(grid.m_height / 2),
            "the writer puts column c, row r at (c - w/2, r - h/2)");
    fuzz::CheckSameBoxCells(grid, *back.pGrid, p.width, p.height, "written cells read back");
    fuzz::Require(back.strRule == "B3/S23" + MacrocellGridSuffix(grid), "the rule and the grid come back");
    fuzz::Require(back.generation == grid.m_generation, "the generation comes back");
    fuzz::Require(back.info == p.info, "name, author and comments come back");
    back.pGrid->SetGeneration(static_cast<std::int32_t>(back.generation));
    fuzz::Require(Write(*back.pGrid, back.info) == written, "a read-back pattern is written the same again");
    return 0;
}
