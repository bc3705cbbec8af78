// Long engine work (runs of many generations) calls Poll between passes: the poller reports
// progress to whoever waits and may ask the work to stop there. A stop always leaves the grid at
// a whole generation, never half-stepped. Poll runs on the thread doing the work.
#pragma once

#include <cstdint>

class CEvolvePoller {
public:
    virtual ~CEvolvePoller() = default;
    // done of total generations are complete; returning true stops the work before the next pass.
    virtual bool Poll(std::int64_t done, std::int64_t total) = 0;
};
