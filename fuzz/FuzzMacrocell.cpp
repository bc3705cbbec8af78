// Fuzzes the Macrocell reader: any bytes either fail with a CPatternError or give a pattern
// that keeps the checks of every pattern reader; a small archive buffer reads the same (or fails
// the same); and what the writer makes of the pattern's grid reads back to the same cells,
// placed where the writer's suffix puts them, with the same rule, generation and info, and is
// written the same again.
#include "FuzzChecks.h"
#include "MacrocellFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ReadPattern p = fuzz::ReadThroughBothBuffers(ReadMacrocell, text, "fuzz.mc");
    if (!p.pGrid)
        return 0;

    CCellGrid& grid = *p.pGrid;
    grid.SetGeneration(static_cast<std::int32_t>(std::min<std::int64_t>(p.generation, INT32_MAX)));
    const std::string written = fuzz::WritePatternText(WriteMacrocell, grid, p.info);
    ReadPattern back = fuzz::ReadPatternText(ReadMacrocell, written, "fuzz.mc");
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
    fuzz::Require(fuzz::WritePatternText(WriteMacrocell, *back.pGrid, back.info) == written,
        "a read-back pattern is written the same again");
    return 0;
}
