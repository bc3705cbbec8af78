// Fuzzes the plaintext reader: any bytes either fail with a CPatternError or give a pattern that
// keeps the checks of every pattern reader; a small archive buffer reads the same (or fails the
// same); and what the writer makes of the pattern reads back to the same cells and info, and is
// written the same again.
#include "FuzzChecks.h"
#include "PlaintextFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ReadPattern p = fuzz::ReadThroughBothBuffers(ReadPlaintext, text, "fuzz.cells");
    if (!p.pGrid)
        return 0;

    const std::string written = fuzz::WritePatternText(WritePlaintext, *p.pGrid, p.info);
    const ReadPattern back = fuzz::ReadPatternText(ReadPlaintext, written, "fuzz.cells");
    fuzz::Require(back.pGrid != nullptr, "a written plaintext file reads back");
    fuzz::CheckReadPattern(back);
    fuzz::Require(back.left == 0 && back.top == 0 && back.width == p.width && back.height == p.height,
        "the written box comes back at the picture's corner");
    fuzz::CheckSameBoxCells(*p.pGrid, *back.pGrid, p.width, p.height, "written cells read back");
    fuzz::Require(back.info == p.info, "name, author and comments come back");
    fuzz::Require(fuzz::WritePatternText(WritePlaintext, *back.pGrid, back.info) == written,
        "a read-back pattern is written the same again");
    return 0;
}
