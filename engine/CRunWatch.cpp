/*
 * Steps a grid one generation at a time, turning each pair of censuses into a StepChange for the
 * callback and feeding the settlement detector. The census, the detector and the generation last
 * seen carry over between calls of Step, so a run may be split over many calls. SettlementText
 * puts the outcome into words.
 */
#include "CRunWatch.h"

#include "CCellGrid.h"
#include "CEvolvePoller.h"

CRunWatch::CRunWatch(int maxPeriod)
    : m_detector(maxPeriod)
{
}

void CRunWatch::Reset()
{
    m_detector.Reset();
    m_bStarted = false;
}

std::int64_t CRunWatch::Step(CCellGrid& grid, std::int64_t steps, bool bStopWhenSettled,
    const OnGeneration& onGeneration, CEvolvePoller* poller)
{
    // A grid stepped elsewhere meanwhile (a jump, an unwatched run) starts the watch over.
    if (!m_bStarted || grid.m_generation != m_nGeneration) {
        m_detector.Reset();
        m_census = TakeCensus(grid);
        // The starting grid is fed as well, so that a return to it can count as a repeat.
        m_detector.Feed(grid, m_census);
        m_bStarted = true;
        m_nGeneration = grid.m_generation;
    }
    std::int64_t done = 0;
    while (done < steps) {
        if (bStopWhenSettled && m_detector.Settled())
            break;
        if (poller && poller->Poll(done, steps))
            break;
        const GridCensus after = grid.EvolveCounted(m_census);
        const StepChange change = ChangeOfStep(m_census, after);
        // Replaced only after the change is computed; the next generation is counted against this
        // census.
        m_census = after;
        ++done;
        m_detector.Feed(grid, m_census);
        m_nGeneration = grid.m_generation;
        if (onGeneration)
            onGeneration(grid, change);
    }
    return done;
}

std::string SettlementText(const Settlement& settlement)
{
    const std::string from = " from generation " + std::to_string(settlement.from);
    switch (settlement.kind) {
    case SettledKind::No:
        return {};
    case SettledKind::Empty:
        return "Empty" + from;
    case SettledKind::Still:
        return "Still" + from;
    case SettledKind::Periodic: {
        std::string text = "Periodic with period " + std::to_string(settlement.period) + from;
        // One nonzero shift is enough to name both: a shift of 1 and 0 adds ", moving 1 0".
        if (settlement.dx || settlement.dy)
            text += ", moving " + std::to_string(settlement.dx) + " " + std::to_string(settlement.dy);
        return text;
    }
    }
    return {};
}
