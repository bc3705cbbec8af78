// The undo record of an Evolution N run: the compressed copy of the grid the run starts from,
// its time and its size, of a fresh soup and of one some generations on.
#include "BenchSupport.h"

#include "CGridSnapshot.h"
#include "CUndoStep.h"

#include <map>
#include <memory>
#include <string>

namespace {

struct Soup {
    const char* name;
    int generations; // evolved from the fresh soup before the record
};

const Soup kSoups[] = { { "fresh", 0 }, { "evolved", 64 } };

int Size() { return Options().quick ? 4096 : 16384; }

std::string Name(const Soup& soup)
{
    return "undo/record/" + std::string(soup.name) + "/" + std::to_string(Size());
}

// The grid of each soup, made once; and the bytes of its record.
std::map<std::string, std::unique_ptr<CCellGrid>>& Grids()
{
    static std::map<std::string, std::unique_ptr<CCellGrid>> grids;
    return grids;
}
std::map<std::string, double>& RecordBytes()
{
    static std::map<std::string, double> bytes;
    return bytes;
}

CCellGrid& GridOf(const Soup& soup)
{
    std::unique_ptr<CCellGrid>& grid = Grids()[soup.name];
    if (!grid) {
        grid = SoupGrid(Size()).Clone();
        grid->Evolve(soup.generations);
    }
    return *grid;
}

} // namespace

void RegisterUndoBenchmarks()
{
    const double cells = double(Size()) * Size();
    for (const Soup& soup : kSoups) {
        const std::string name = Name(soup);
        AddBench(
            name, cells, "cells",
            [soup, name] {
                std::unique_ptr<CUndoStep> step = CUndoStep::Grid("Evolution", GridOf(soup));
                RecordBytes()[name] = static_cast<double>(step->Bytes());
            },
            [soup] { GridOf(soup); });
    }
}

bool ReportUndoTargets()
{
    bool all = true;
    const double cells = double(Size()) * Size();
    const std::string at = " at " + std::to_string(Size()) + "²";
    for (const Soup& soup : kSoups) {
        const std::string name = Name(soup);
        const Measured ms = TimePerItem(name, 1000.0 * cells);
        if (!ms)
            continue;
        const std::string what = std::string("undo record of Evolution N, ") + soup.name + " soup" + at;
        all &= Target(what + ", ms", ms, "%.1f ms", Goal::AtMost, Options().quick ? 20.0 : 250.0);
        const double perCell = RecordBytes()[name] / cells;
        all &= Target(
            what + ", bytes a cell", Measured { perCell, perCell, perCell }, "%.3f", Goal::AtMost, 0.25);
    }
    Grids().clear();
    return all;
}
