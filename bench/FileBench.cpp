// WriteGrid and ReadGrid of a random 8192^2 grid through a file, against writing and reading the
// same number of bytes with plain buffered stdio.
#include "BenchSupport.h"

#include "CArchive.h"
#include "CFile.h"
#include "DocumentFile.h"
#include "RandomGrid.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Also part of the benchmark names, which RegisterFileBenchmarks and ReportFileTargets build
// separately and which must agree.
constexpr int kSize = 8192;

struct FileFixture {
    std::string path;
    std::string plainPath;
    std::unique_ptr<CCellGrid> grid;
    std::unique_ptr<CCellGrid> target;
    double bytes = 0;
};

// The archive is closed first, while the file it writes to is still open. Both closes fall inside
// the timed part of WriteDocument.
void WriteGridFile(const std::string& path, const CCellGrid& grid)
{
    CFile file(path, CFile::modeWrite | CFile::modeCreate);
    CArchive ar(&file, CArchive::store);
    WriteGrid(ar, grid);
    ar.Close();
    file.Close();
}

// Built on the first call, with the grid pointer as the sign that it is done. The document is
// written here too, so its size is known at registration and ReadDocument finds a file even when a
// filter leaves out the write benchmark.
FileFixture& Fixture()
{
    static FileFixture f;
    if (!f.grid) {
        const auto dir = std::filesystem::temp_directory_path();
        f.path = (dir / "tessarel_bench_grid.tsl").string();
        f.plainPath = (dir / "tessarel_bench_plain.bin").string();
        f.grid = std::make_unique<CCellGrid>();
        f.grid->Resize(kSize, kSize);
        std::mt19937 rng(8192);
        RandomizeCells(*f.grid, rng);
        f.target = std::make_unique<CCellGrid>();
        f.target->Resize(kSize, kSize);
        WriteGridFile(f.path, *f.grid);
        f.bytes = static_cast<double>(std::filesystem::file_size(f.path));
    }
    return f;
}

void WriteDocument()
{
    FileFixture& f = Fixture();
    WriteGridFile(f.path, *f.grid);
}

// Reads into a second grid, already sized, so the source grid stays unchanged for the writes. The
// archive is declared after the file and is therefore destroyed before it.
void ReadDocument()
{
    FileFixture& f = Fixture();
    CFile file(f.path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ReadGrid(ar, *f.target);
}

// Sized once from the document's length, so that the plain writes and reads move exactly as many
// bytes as the document holds.
std::vector<char>& PlainBytes()
{
    static std::vector<char> bytes(static_cast<std::size_t>(Fixture().bytes), 'A');
    return bytes;
}

void WritePlain()
{
    std::vector<char>& b = PlainBytes();
    std::FILE* out = std::fopen(Fixture().plainPath.c_str(), "wb");
    // 512-byte writes, about the length of a document line, through stdio's buffer.
    for (std::size_t i = 0; i < b.size(); i += 512)
        std::fwrite(b.data() + i, 1, std::min<std::size_t>(512, b.size() - i), out);
    std::fclose(out);
}

void ReadPlain()
{
    std::vector<char>& b = PlainBytes();
    std::FILE* in = std::fopen(Fixture().plainPath.c_str(), "rb");
    // The last piece may be shorter: 1300 bytes go as 512, 512 and 276. A read that returns
    // nothing ends the loop early.
    for (std::size_t i = 0; i < b.size(); i += 512)
        if (std::fread(b.data() + i, 1, std::min<std::size_t>(512, b.size() - i), in) == 0)
            break;
    std::fclose(in);
}

} // namespace

void RegisterFileBenchmarks()
{
    // The byte count is that of the document, known only once it is written.
    const double bytes = Fixture().bytes;
    const std::string s = std::to_string(kSize);
    AddBench("file/WriteGrid/" + s, bytes, "bytes", WriteDocument);
    AddBench("file/fwrite/" + s, bytes, "bytes", WritePlain);
    AddBench("file/ReadGrid/" + s, bytes, "bytes", ReadDocument);
    // The setup writes the plain file first, so this benchmark can run alone under a filter.
    AddBench(
        "file/fread/" + s, bytes, "bytes", [] { ReadPlain(); }, [] { WritePlain(); });
}

bool ReportFileTargets()
{
    // The run is over: the two scratch files go.
    std::error_code ignored;
    // The overload with an error code does not throw, so a file that was never written does no
    // harm here.
    std::filesystem::remove(Fixture().path, ignored);
    std::filesystem::remove(Fixture().plainPath, ignored);
    bool all = true;
    const std::string s = std::to_string(kSize);
    for (const auto& [ours, plain] :
        { std::pair { "WriteGrid", "fwrite" }, std::pair { "ReadGrid", "fread" } }) {
        // Both sides handle the same number of bytes, so the plain rate over our rate equals our
        // time over the plain time: 900 MB/s against 450 MB/s is 2.00×. A pair that was not
        // measured tests as false and adds no target.
        if (const Measured slower
            = RateRatio("file/" + std::string(plain) + "/" + s, "file/" + std::string(ours) + "/" + s))
            all &= Target(
                std::string(ours) + " at " + s + "², × the time of stdio " + plain + " of the same bytes",
                slower, "%.2f×", Goal::AtMost, 3.0);
    }
    return all;
}
