#include "EvolveSettled.h"

#include "CCellGrid.h"
#include "CEvolvePoller.h"

#include <algorithm>

namespace {

// About this many cell updates between two polls.
constexpr std::int64_t kSliceCells = std::int64_t(1) << 26;
// The longest stretch of plain steps between two watch windows, in watch windows.
constexpr std::int64_t kMaxStretchWindows = 64;

class Run {
public:
    Run(CCellGrid& grid, std::int64_t steps, const SettledRunOptions& options)
        : m_grid(grid)
        , m_steps(steps)
        , m_options(options)
        , m_detector(options.maxPeriod, options.moving && options.untilSettled)
        , m_slice(std::max<std::int64_t>(1, kSliceCells / (std::int64_t(grid.m_width) * grid.m_height)))
    {
    }

    SettledRun Go()
    {
        if (m_options.untilSettled || m_options.onGeneration) {
            Watch(m_steps);
            return m_result;
        }
        // Plain steps first, so a short run costs what Evolve costs; the watching then takes a
        // smaller share of the run the longer it goes.
        const std::int64_t window = 2 * std::int64_t(std::max(1, m_options.maxPeriod)) + 2;
        std::int64_t stretch = window;
        for (;;) {
            Plain(std::min(stretch, m_steps - m_result.done));
            if (m_result.done >= m_steps || m_result.stopped || Watch(window))
                break;
            if (m_result.done >= m_steps || m_result.stopped)
                break;
            stretch = std::min(stretch * 2, window * kMaxStretchWindows);
        }
        return m_result;
    }

private:
    bool Poll()
    {
        if (m_options.poller && m_options.poller->Poll(m_result.done, m_steps))
            m_result.stopped = true;
        return m_result.stopped;
    }

    // Up to n generations one by one, fed to a fresh detector; true when the run settled (and
    // then the rest of the run is done or, with untilSettled, left).
    bool Watch(std::int64_t n)
    {
        m_detector.Reset();
        GridCensus census = TakeCensus(m_grid);
        m_detector.Feed(m_grid, census);
        const std::int64_t end = std::min(m_steps, m_result.done + n);
        std::int64_t sincePoll = 0;
        while (m_result.done < end) {
            if (sincePoll >= m_slice) {
                sincePoll = 0;
                if (Poll())
                    return false;
            }
            const GridCensus after = m_grid.EvolveCounted(census);
            ++m_result.done;
            ++sincePoll;
            if (m_options.onGeneration)
                m_options.onGeneration(m_grid, ChangeOfStep(census, after));
            census = after;
            if (m_detector.Feed(m_grid, census)) {
                m_result.settlement = m_detector.Result();
                if (!m_options.untilSettled)
                    Skip();
                return true;
            }
        }
        return false;
    }

    // The grid repeats every period from here on: only the remainder of the whole cycles left
    // is stepped, and the count then jumps to where the run ends.
    void Skip()
    {
        const std::int64_t period = m_result.settlement.period;
        const std::int64_t left = m_steps - m_result.done;
        const std::int64_t start = m_grid.m_generation - m_result.done;
        Plain(left % period);
        if (m_result.stopped)
            return;
        m_result.done = m_steps;
        m_grid.SetGeneration(AddGenerations(start, m_steps));
    }

    // n generations with the fast step, in slices with a poll between them.
    void Plain(std::int64_t n)
    {
        for (std::int64_t left = n; left > 0;) {
            if (Poll())
                return;
            const std::int64_t k = std::min(left, m_slice);
            m_grid.Evolve(static_cast<std::int32_t>(k));
            m_result.done += k;
            left -= k;
        }
    }

    CCellGrid& m_grid;
    const std::int64_t m_steps;
    const SettledRunOptions& m_options;
    CSettlementDetector m_detector;
    const std::int64_t m_slice;
    SettledRun m_result;
};

} // namespace

SettledRun EvolveSettled(CCellGrid& grid, std::int64_t steps, const SettledRunOptions& options)
{
    if (steps <= 0)
        return {};
    return Run(grid, steps, options).Go();
}
