// Fuzzes both Life readers with every input (each refuses the other's header): any bytes either
// fail with a CPatternError or give a pattern that keeps the checks of every pattern reader; a
// small archive buffer reads the same (or fails the same); and the plaintext writer's picture of
// the pattern reads back to the same cells.
#include "FuzzChecks.h"
#include "LifeFile.h"
#include "PlaintextFile.h"

#include <cstdint>
#include <string>

namespace {

void Check(fuzz::PatternReader reader, const std::string& text)
{
    const ReadPattern p = fuzz::ReadThroughBothBuffers(reader, text, "fuzz.lif");
    if (!p.pGrid)
        return;
    fuzz::Require(p.bPositioned, "Life files give positions");

    const std::string written = fuzz::WritePatternText(WritePlaintext, *p.pGrid, {});
    const ReadPattern picture = fuzz::ReadPatternText(ReadPlaintext, written, "fuzz.cells");
    fuzz::Require(picture.pGrid != nullptr, "the plaintext picture reads back");
    fuzz::CheckReadPattern(picture);
    fuzz::Require(
        picture.width == p.width && picture.height == p.height, "the plaintext picture has the box");
    fuzz::CheckSameBoxCells(
        *p.pGrid, *picture.pGrid, p.width, p.height, "the plaintext picture has the cells");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(ReadLife105, text);
    Check(ReadLife106, text);
    return 0;
}
