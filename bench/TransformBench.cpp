// The whole-grid operations against a plain copy of the grid's bytes on one thread.
#include "BenchSupport.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kSize = 4096;

struct Operation {
    const char* name;
    void (*run)(CCellGrid&);
};

const Operation kOperations[] = {
    { "ReverseLR", [](CCellGrid& g) { g.ReverseLR(); } },
    { "ReverseUD", [](CCellGrid& g) { g.ReverseUD(); } },
    { "TurnLeft", [](CCellGrid& g) { g.TurnLeft(); } },
    { "TurnRight", [](CCellGrid& g) { g.TurnRight(); } },
    { "MoveTorus", [](CCellGrid& g) { g.Move(1001, -517); } },
    { "MoveKleinLR",
        [](CCellGrid& g) {
            g.m_topology = KleinLR;
            g.Move(4097 + 13, 29);
            g.m_topology = Torus;
        } },
    { "FillRandom", [](CCellGrid& g) { g.FillRandom(50); } },
    { "Clone", [](CCellGrid& g) { benchmark::DoNotOptimize(g.Clone()); } },
};

// The one-thread copy of a buffer of this size, registered with the step benchmarks.
std::string CopyName() { return "copy/t1/" + std::to_string(kSize); }

} // namespace

void RegisterTransformBenchmarks()
{
    // The cells' bytes, ring included, without the padding of the columns.
    const std::size_t bytes = static_cast<std::size_t>(kSize + 2) * static_cast<std::size_t>(kSize + 2);
    for (const Operation& op : kOperations) {
        auto run = op.run;
        AddBench(
            "transform/" + std::string(op.name) + "/" + std::to_string(kSize), static_cast<double>(bytes),
            "bytes", [run] { run(SoupGrid(kSize)); }, [] { SoupGrid(kSize); });
    }
}

bool ReportTransformTargets()
{
    bool all = true;
    for (const Operation& op : kOperations) {
        // The time against the copy's: the copy's rate over the operation's.
        const std::string name = "transform/" + std::string(op.name) + "/" + std::to_string(kSize);
        if (const Measured slower = RateRatio(CopyName(), name))
            all &= Target(
                std::string(op.name) + " at " + std::to_string(kSize) + "², × the time of a one-thread copy",
                slower, "%.2f×", Goal::AtMost, 3.0);
    }
    return all;
}
