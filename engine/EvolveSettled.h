// Runs of many generations that watch for settlement, built on CCellGrid::Evolve.
//
// EvolveSettled advances the grid by `steps` generations exactly as Evolve(steps) would (the same
// cells and generation count), but once a CSettlementDetector has confirmed a cycle of period p
// it skips whole cycles: the rest of the run costs at most p more steps, so a billion
// generations of a settled soup take as long as its settling. Without a generation callback or
// untilSettled, it runs growing stretches of plain (faster, blocked) steps, the first 2 x maxPeriod
// + 2 long, each followed by a window of that many watched generations, so a run no longer than
// the first stretch costs what Evolve costs and a soup that never settles pays a bounded share
// for the watching.
//
// A poller, when given, is asked between slices of work (a few tens of milliseconds each); when
// it asks to stop, the grid stays at the last whole generation reached.
#pragma once

#include "CSettlementDetector.h"
#include "GridCensus.h"

#include <cstdint>
#include <functional>

class CCellGrid;
class CEvolvePoller;

struct SettledRunOptions {
    int maxPeriod = CSettlementDetector::kDefaultMaxPeriod;
    // Stop as soon as the run has settled (or after `steps`), instead of running on to `steps`.
    bool untilSettled = false;
    // With untilSettled: on a torus, a pattern that comes back moved counts as settled too
    // (CSettlementDetector's moving mode).
    bool moving = false;
    CEvolvePoller* poller = nullptr;
    // Called after every generation stepped one by one, with the grid and that generation's
    // change; when set, every generation is stepped and watched. Skipped cycles are not reported.
    std::function<void(const CCellGrid& grid, const StepChange& change)> onGeneration;
};

struct SettledRun {
    std::int64_t done = 0; // generations advanced, skipped cycles included
    bool stopped = false; // the poller stopped the run
    Settlement settlement; // kind No unless the run was seen to settle
};

// steps <= 0 changes nothing. The generation count rises by `done`.
SettledRun EvolveSettled(CCellGrid& grid, std::int64_t steps, const SettledRunOptions& options = {});
