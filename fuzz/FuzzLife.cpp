// Fuzzes both Life readers with every input (each refuses the other's header): any bytes either
// fail with a CPatternError or give a pattern that keeps the checks of every pattern reader; a
// small archive buffer reads the same (or fails the same); and the plaintext writer's picture of
// the pattern reads back to the same cells.
#include "CArchive.h"
#include "CMemoryStream.h"
#include "FuzzChecks.h"
#include "LifeFile.h"
#include "PlaintextFile.h"

#include <cstdint>
#include <string>

namespace {

using Reader = ReadPattern (*)(CArchive&, const std::string&, std::int32_t);

ReadPattern Read(Reader reader, const std::string& text, int bufferSize)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load, bufferSize);
    try {
        return reader(ar, "fuzz.lif", fuzz::kPatternMaxSide);
    } catch (const CPatternError& e) {
        ReadPattern failed;
        failed.strRule = e.what();
        return failed;
    }
}

void Check(Reader reader, const std::string& text)
{
    const ReadPattern p = Read(reader, text, CArchive::kDefaultBufferSize);
    const ReadPattern small = Read(reader, text, fuzz::SmallBufferSize(text.size()));
    if (!p.pGrid) {
        fuzz::Require(
            !small.pGrid && small.strRule == p.strRule, "a small archive buffer fails the same way");
        return;
    }
    fuzz::CheckReadPattern(p);
    fuzz::Require(p.bPositioned, "Life files give positions");
    fuzz::Require(small.pGrid != nullptr, "a small archive buffer reads the file too");
    fuzz::CheckSamePattern(p, small, "a small archive buffer reads the same pattern");

    CMemoryStream out;
    CArchive ar(&out, CArchive::store);
    WritePlaintext(ar, *p.pGrid, {});
    ar.Close();
    CMemoryStream in(out.Data());
    CArchive back(&in, CArchive::load);
    const ReadPattern picture = ReadPlaintext(back, "fuzz.cells", fuzz::kPatternMaxSide);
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
