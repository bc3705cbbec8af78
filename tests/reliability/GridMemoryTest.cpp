// The engine under an address-space limit: a Resize or Clone that cannot get its buffers throws
// std::bad_alloc and leaves the grid exactly as it was and still working; the turns and the step
// need no memory at all. Each case runs in a child process whose address space is capped at what
// it maps already plus a headroom.
#include "CCellGrid.h"
#include "ChildProcess.h"
#include "RandomGrid.h"
#include "ReferenceStep.h"

#include <gtest/gtest.h>

#include <new>
#include <random>

// Under AddressSanitizer an allocation that the limit refuses must come back as null (and so as
// std::bad_alloc) instead of ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using reliability::Check;
using reliability::ChildResult;
using reliability::RunInChild;

constexpr std::size_t kMiB = std::size_t(1) << 20;

std::unique_ptr<CCellGrid> BusyGrid(int width, int height)
{
    std::mt19937 rng(11);
    RandomGridParams params;
    params.minWidth = params.maxWidth = width;
    params.minHeight = params.maxHeight = height;
    params.topology = KleinLR;
    auto grid = MakeRandomGrid(rng, params);
    // A density of its own, without a step: a step here would start the step's worker threads
    // before the limit.
    grid->m_density = 0.375;
    return grid;
}

void CheckUnchanged(const CCellGrid& expected, const CCellGrid& actual, const char* what)
{
    const std::string difference = GridDifference(expected, actual);
    Check(difference.empty(), std::string(what) + ": " + difference);
}

// The grid still steps exactly like the untouched copy, so both of its buffers are intact.
void CheckStillSteps(CCellGrid& grid, CCellGrid& reference)
{
    grid.Evolve(2);
    reference.Evolve(2);
    CheckUnchanged(reference, grid, "after two more steps");
}

void ExpectPassed(const ChildResult& result)
{
    EXPECT_TRUE(result.Passed()) << "child status " << result.status << ": " << result.messages;
}

struct ResizeCase {
    const char* name;
    int fromWidth, fromHeight;
    int toWidth, toHeight;
    std::size_t headroom; // bytes the child may still map
};

// Headrooms chosen so that neither buffer fits, or the first fits and the second does not.
const ResizeCase kResizeCases[] = {
    { "GrowToLargest", 64, 64, 32000, 32000, 64 * kMiB },
    { "FirstBufferFitsSecondDoesNot", 64, 64, 16000, 16000, 384 * kMiB },
    { "GrowOneWay", 200, 100, 200, 32000, 4 * kMiB },
    { "TallToWide", 16, 4000, 32000, 64, 4 * kMiB },
};

class GridMemory : public testing::TestWithParam<ResizeCase> { };

TEST_P(GridMemory, ResizeWithoutMemoryThrowsAndKeepsGrid)
{
    const ResizeCase c = GetParam();
    ExpectPassed(RunInChild([&] {
        auto grid = BusyGrid(c.fromWidth, c.fromHeight);
        auto before = CopyGrid(*grid);
        reliability::LimitAddressSpace(c.headroom);
        bool threw = false;
        try {
            grid->Resize(c.toWidth, c.toHeight);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        Check(threw, "Resize did not throw std::bad_alloc");
        CheckUnchanged(*before, *grid, "after the failed Resize");
        CheckStillSteps(*grid, *before);
    }));
}

INSTANTIATE_TEST_SUITE_P(Cases, GridMemory, testing::ValuesIn(kResizeCases),
    [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

TEST(GridMemoryLimits, CloneWithoutMemoryThrowsAndKeepsGrid)
{
    ExpectPassed(RunInChild([] {
        auto grid = BusyGrid(4000, 4000); // two buffers of 16 MB
        auto before = CopyGrid(*grid);
        reliability::LimitAddressSpace(20 * kMiB); // room for one buffer of a copy, not two
        bool threw = false;
        try {
            auto copy = grid->Clone();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        Check(threw, "Clone did not throw std::bad_alloc");
        CheckUnchanged(*before, *grid, "after the failed Clone");
        CheckStillSteps(*grid, *before);
    }));
}

// The turns reuse the work buffer's memory and the step, the mirrors and Move exchange the two
// buffers, so with no memory left all of them still work and give what they give without a limit.
TEST(GridMemoryLimits, TurnsStepsAndMovesNeedNoMemory)
{
    const auto operations = [](CCellGrid& g) {
        g.TurnLeft();
        g.Evolve(3);
        g.TurnRight();
        g.ReverseUD();
        g.Move(5, -7);
        g.TurnRight();
    };
    ExpectPassed(RunInChild([&] {
        auto grid = BusyGrid(3000, 1000);
        auto expected = CopyGrid(*grid);
        operations(*expected);
        reliability::LimitAddressSpace(kMiB); // far less than one buffer
        operations(*grid);
        Check(grid->m_width == 1000 && grid->m_height == 3000 && grid->m_topology == KleinUD,
            "the turns did not exchange the sizes and relabel the topology");
        CheckUnchanged(*expected, *grid, "after turns, steps, a mirror and a move without memory");
    }));
}

// The step spreads large grids over worker threads. Where no thread can be started (each needs
// its stack mapped), the step must still finish on the calling thread with the exact result.
// The parent process never steps a large grid, so the child starts with no workers.
TEST(GridMemoryLimits, StepWithoutRoomForThreadsStillCompletes)
{
    ExpectPassed(RunInChild([] {
        auto grid = BusyGrid(3000, 3000);
        auto expected = CopyGrid(*grid);
        ReferenceEvolve(*expected, 3);
        reliability::LimitAddressSpace(kMiB); // no room for a thread's stack
        grid->Evolve(3);
        CheckUnchanged(*expected, *grid, "after three steps without room for threads");
    }));
}

} // namespace
