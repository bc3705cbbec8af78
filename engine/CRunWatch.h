// A run that is watched generation by generation across many calls (the window's Evolution
// Infinity, tick after tick): each generation is stepped with its census, handed to a callback
// with its population, births and deaths, and fed to one settlement detector that lives as long
// as the run, so a cycle longer than a tick is seen all the same.
//
// Anything that changes the grid other than by a step calls Reset: the next Step takes a new
// census and the detector starts over.
#pragma once

#include "CSettlementDetector.h"
#include "GridCensus.h"

#include <cstdint>
#include <functional>
#include <string>

class CCellGrid;
class CEvolvePoller;

class CRunWatch {
public:
    using OnGeneration = std::function<void(const CCellGrid& grid, const StepChange& change)>;

    explicit CRunWatch(int maxPeriod = CSettlementDetector::kDefaultMaxPeriod);

    void Reset();
    // Up to `steps` generations, one at a time. With bStopWhenSettled it stops at the generation
    // the detector confirms a settlement (at once if it had already); the poller, when given, is
    // asked before each generation and may stop the run there. Returns the generations done.
    std::int64_t Step(CCellGrid& grid, std::int64_t steps, bool bStopWhenSettled,
        const OnGeneration& onGeneration = {}, CEvolvePoller* poller = nullptr);
    bool Settled() const { return m_detector.Settled(); }
    const Settlement& Result() const { return m_detector.Result(); }

private:
    CSettlementDetector m_detector;
    GridCensus m_census;
    bool m_bStarted = false;
    std::int64_t m_nGeneration = 0; // of the grid after the last generation watched
};

// "Empty from generation G", "Still from generation G", "Periodic with period P from generation
// G" (and ", moving DX DY" for a moved cycle); empty for no settlement.
std::string SettlementText(const Settlement& settlement);
