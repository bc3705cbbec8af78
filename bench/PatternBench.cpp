// Writing and reading a 16384^2 50% soup as RLE (ReadRle with FinishPattern, as a file is opened)
// against the same grid as a .tsl document, through files.
#include "BenchSupport.h"

#include "CArchive.h"
#include "CFile.h"
#include "DocumentFile.h"
#include "PatternIO.h"
#include "RleFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSize = 16384;

// Throws if the system has no usable temporary directory, since this overload of
// temp_directory_path reports failure by exception.
std::string ScratchPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Built on the first call and kept, so the writer, the reader and the final removal all name the
// same file.
const std::string& RlePath()
{
    static const std::string path = ScratchPath("tessarel_bench_soup.rle");
    return path;
}

const std::string& TslPath()
{
    static const std::string path = ScratchPath("tessarel_bench_soup.tsl");
    return path;
}

void WriteRleFile()
{
    CFile file(RlePath(), CFile::modeWrite | CFile::modeCreate);
    CArchive ar(&file, CArchive::store);
    WriteRle(ar, SoupGrid(kSize), {});
    // The archive writes through the file, so it is closed first. Both closes are inside the timed
    // body and count towards the write.
    ar.Close();
    file.Close();
}

void WriteTslFile()
{
    CFile file(TslPath(), CFile::modeWrite | CFile::modeCreate);
    CArchive ar(&file, CArchive::store);
    WriteGrid(ar, SoupGrid(kSize));
    ar.Close();
    file.Close();
}

// Needs the file that WriteRleFile leaves. Parsing and FinishPattern are timed together, because
// only the finished grid compares with what ReadGrid fills.
void ReadRleFile()
{
    CFile file(RlePath(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ReadPattern pattern = ReadRle(ar, RlePath());
    std::unique_ptr<CCellGrid> grid = FinishPattern(pattern, RlePath());
    benchmark::DoNotOptimize(grid->Column(0));
}

void ReadTslFile()
{
    // A fresh grid each time, as opening a file makes one.
    CFile file(TslPath(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    auto grid = std::make_unique<CCellGrid>();
    ReadGrid(ar, *grid);
    benchmark::DoNotOptimize(grid->Column(0));
}

} // namespace

void RegisterPatternBenchmarks()
{
    // With nothing registered, the report finds no rates to judge and returns true.
    if (Options().quick)
        return;
    // 16384 x 16384 = 268,435,456 cells per iteration, the same for both formats, so their rates
    // compare directly.
    const double cells = double(kSize) * kSize;
    const std::string s = std::to_string(kSize);
    // The soup is made before the first measurement, not in it.
    const auto soup = [] { SoupGrid(kSize); };
    AddBench("pattern/WriteRle/" + s, cells, "cells", WriteRleFile, soup);
    AddBench("pattern/WriteTsl/" + s, cells, "cells", WriteTslFile, soup);
    // The reads take the matching writer as their setup, so they do not rely on the write
    // benchmarks having run.
    AddBench("pattern/ReadRle/" + s, cells, "cells", ReadRleFile, WriteRleFile);
    AddBench("pattern/ReadTsl/" + s, cells, "cells", ReadTslFile, WriteTslFile);
}

bool ReportPatternTargets()
{
    // Taking an error code keeps remove from throwing, and a file that was never written is simply
    // passed over.
    std::error_code ignored;
    std::filesystem::remove(RlePath(), ignored);
    std::filesystem::remove(TslPath(), ignored);
    bool all = true;
    const std::string s = std::to_string(kSize);
    // For example, .tsl at 600 million cells/s and RLE at 300 million give 2.00x, within the limit
    // of 3. A pair without a ratio is skipped and leaves the result unchanged.
    for (const char* what : { "Write", "Read" }) {
        // time(RLE) / time(tsl) = rate(tsl) / rate(RLE)
        if (const Measured slower = RateRatio("pattern/" + std::string(what) + "Tsl/" + s,
                "pattern/" + std::string(what) + "Rle/" + s))
            all &= Target(std::string(what) + " RLE at " + s + "² soup, against the same as .tsl", slower,
                "%.2fx the time", Goal::AtMost, 3.0);
    }
    return all;
}
