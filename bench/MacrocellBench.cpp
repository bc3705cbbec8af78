// Macrocell through a file: WriteMacrocell and ReadMacrocell of a 16384^2 50% soup (every leaf
// different: the format's worst case) and of a sparse 32000^2 grid with a few thousand gliders
// (its use: the file is small, the time goes to scanning and filling the grid). --quick uses
// 4096^2 and 8000^2.
#include "BenchSupport.h"

#include "CArchive.h"
#include "CFile.h"
#include "MacrocellFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

// bytes is set by the setup of the read benchmark and serves only the summary line.
struct McFixture {
    std::string path;
    std::unique_ptr<CCellGrid> grid; // the sparse grid; the soup is BenchSupport's
    double bytes = 0;
};

int SoupSize() { return Options().quick ? 4096 : 16384; }
int SparseSize() { return Options().quick ? 8000 : 32000; }
int GliderCount() { return Options().quick ? 300 : 3000; }

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The grid pointer stays null here, as the soup comes from SoupGrid. The path is fixed at the
// first call and shared by the write, the read and the final removal.
McFixture& Soup()
{
    static McFixture f { TempPath("tessarel_bench_soup.mc"), nullptr, 0 };
    return f;
}

McFixture& Sparse()
{
    static McFixture f { TempPath("tessarel_bench_sparse.mc"), nullptr, 0 };
    return f;
}

// The archive is closed before the file beneath it, and both closes count towards the measured
// write time.
void WriteFile(const std::string& path, const CCellGrid& grid)
{
    CFile file(path, CFile::modeWrite | CFile::modeCreate);
    CArchive ar(&file, CArchive::store);
    WriteMacrocell(ar, grid, {});
    ar.Close();
    file.Close();
}

void ReadFile(const std::string& path)
{
    CFile file(path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    const ReadPattern p = ReadMacrocell(ar, path);
    // Marks the result as used, so the optimiser cannot treat the read as having no effect.
    benchmark::DoNotOptimize(p.width);
}

// Gliders in all four orientations at random places, none touching another.
std::unique_ptr<CCellGrid> SparseGrid()
{
    auto grid = std::make_unique<CCellGrid>();
    const int size = SparseSize();
    grid->Resize(size, size);
    grid->m_topology = Torus;
    std::mt19937 rng(32000);
    static const int kGlider[5][2] = { { 1, 0 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };
    // Counts only gliders that were placed; an occupied spot is given up and new coordinates are
    // drawn. The grid is so large for the number of gliders that this ends quickly.
    for (int placed = 0; placed < GliderCount();) {
        // x runs from 1 to size - 5, so the check below, from x - 1 to x + 3, stays inside the
        // grid: for size 8000 it touches columns 0 to 7998 at most.
        const int x = 1 + static_cast<int>(rng() % static_cast<unsigned>(size - 5));
        const int y = 1 + static_cast<int>(rng() % static_cast<unsigned>(size - 5));
        bool free = true;
        // Tests the glider's 3 x 3 box and a border one cell wide, 25 cells in all, so that no
        // earlier glider is adjacent to the new one.
        for (int dx = -1; dx <= 3 && free; ++dx)
            for (int dy = -1; dy <= 3 && free; ++dy)
                free = grid->GetCell(x + dx, y + dy) == Empty;
        if (!free)
            continue;
        // Two independent mirrorings give the four orientations. Mirroring maps offset c to 2 - c
        // within the box, so cell (0, 2) becomes (2, 2) when x is flipped.
        const bool flipX = rng() & 1, flipY = rng() & 1;
        for (const auto& c : kGlider)
            grid->SetCell(x + (flipX ? 2 - c[0] : c[0]), y + (flipY ? 2 - c[1] : c[1]), Newborn);
        ++placed;
    }
    return grid;
}

void Remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

void RegisterMacrocellBenchmarks()
{
    // Rates count every cell of the grid, not just the live ones: 16384 x 16384 is 268435456 cells
    // for one iteration. Working in double avoids overflowing int for the larger sizes.
    const double soupCells = double(SoupSize()) * SoupSize();
    const double sparseCells = double(SparseSize()) * SparseSize();
    const std::string soup = "macrocell/soup/" + std::to_string(SoupSize());
    const std::string sparse = "macrocell/sparse/" + std::to_string(SparseSize());
    // The write comes first and leaves the file that the read reads.
    AddBench(
        soup + "/write", soupCells, "cells", [] { WriteFile(Soup().path, SoupGrid(SoupSize())); },
        [] { SoupGrid(SoupSize()); });
    AddBench(
        soup + "/read", soupCells, "cells", [] { ReadFile(Soup().path); },
        [] {
            // Writes the file only when it is absent, for instance when a filter skips the write
            // benchmark. Once it exists, a repeated setup need not rebuild the soup that was
            // dropped below.
            if (!std::filesystem::exists(Soup().path))
                WriteFile(Soup().path, SoupGrid(SoupSize()));
            Soup().bytes = static_cast<double>(std::filesystem::file_size(Soup().path));
            DropSoupGrid();
        });
    AddBench(
        sparse + "/write", sparseCells, "cells", [] { WriteFile(Sparse().path, *Sparse().grid); },
        [] {
            // The setup can run several times, and the grid is built just for the first of them.
            if (!Sparse().grid)
                Sparse().grid = SparseGrid();
        });
    // The source grid goes before the read makes a grid of the same size.
    AddBench(
        sparse + "/read", sparseCells, "cells", [] { ReadFile(Sparse().path); },
        [] {
            // Uses the grid if the write benchmark left one, and otherwise builds and stores it;
            // the assignment yields the pointer itself, which is then dereferenced.
            if (!std::filesystem::exists(Sparse().path))
                WriteFile(Sparse().path, *(Sparse().grid ? Sparse().grid : Sparse().grid = SparseGrid()));
            Sparse().bytes = static_cast<double>(std::filesystem::file_size(Sparse().path));
            Sparse().grid.reset();
        });
}

// Deletes both scratch files, frees the sparse grid and prints plain information. No target is set
// for this format, so the result is always true and cannot turn the overall verdict.
bool ReportMacrocellTargets()
{
    for (McFixture* f : { &Soup(), &Sparse() }) {
        Remove(f->path);
        f->grid.reset();
    }
    // These names must match those given at registration, or MeasuredRate finds nothing and
    // returns 0.
    const std::string soup = "macrocell/soup/" + std::to_string(SoupSize());
    const std::string sparse = "macrocell/sparse/" + std::to_string(SparseSize());
    const struct {
        std::string name;
        double bytes;
        const char* what;
    } rows[] = { { soup, Soup().bytes, "50% soup" }, { sparse, Sparse().bytes, "gliders" } };
    for (const auto& row : rows) {
        const double write = MeasuredRate(row.name + "/write");
        const double read = MeasuredRate(row.name + "/read");
        // Both rates are 0 when neither benchmark ran, and the line is left out. If just one ran,
        // the line appears with 0 for the other.
        if (write == 0 && read == 0)
            continue;
        std::printf("  INFO Macrocell %s (%s, %.0f kB): write %.0f Mcells/s, read %.0f Mcells/s\n",
            row.name.c_str(), row.what, row.bytes / 1e3, write / 1e6, read / 1e6);
    }
    return true;
}
