// Fuzzes the plaintext reader: any bytes either fail with a CPatternError or give a pattern that
// keeps the checks of every pattern reader; a small archive buffer reads the same (or fails the
// same); and what the writer makes of the pattern reads back to the same cells and info, and is
// written the same again.
#include "CArchive.h"
#include "CMemoryStream.h"
#include "FuzzChecks.h"
#include "PlaintextFile.h"

#include <cstdint>
#include <string>

namespace {

ReadPattern Read(const std::string& text, int bufferSize)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load, bufferSize);
    try {
        return ReadPlaintext(ar, "fuzz.cells", fuzz::kPatternMaxSide);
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
    WritePlaintext(ar, grid, info);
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

    const std::string written = Write(*p.pGrid, p.info);
    const ReadPattern back = Read(written, CArchive::kDefaultBufferSize);
    fuzz::Require(back.pGrid != nullptr, "a written plaintext file reads back");
    fuzz::CheckReadPattern(back);
    fuzz::Require(back.left == 0 && back.top == 0 && back.width == p.width && back.height == p.height,
        "the written box comes back at the picture's corner");
    fuzz::CheckSameBoxCells(*p.pGrid, *back.pGrid, p.width, p.height, "written cells read back");
    fuzz::Require(back.info == p.info, "name, author and comments come back");
    fuzz::Require(Write(*back.pGrid, back.info) == written, "a read-back pattern is written the same again");
    return 0;
}
