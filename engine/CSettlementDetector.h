// Watches a run generation by generation and says when it has settled: the grid became empty,
// still, or periodic with a period up to a limit (default 1000).
//
// It is fed the grid after every generation with its census (GridCensus.h). A hash seen again
// within the limit makes a candidate: the detector keeps a compact copy of the grid (two bits a
// cell) and, one period later, compares the cells, not only the hash, before it reports the
// cycle. The first generation of the settled state is then found from the hashes kept.
//
// With `moving` on a torus without walls, a pattern that comes back moved (a spaceship) counts as
// a repeat too, and the result carries the move per period; for this the detector reads the grid
// once more each generation (a hash that ignores where the pattern lies), while it has at most
// 65536 Newborn and Survivor cells (more is a soup, not a fleet). Elsewhere, and without
// `moving`, only an unmoved repeat counts: a glider on a 16 x 16 torus is periodic with period
// 64 and no displacement.
#pragma once

#include "GridCensus.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

class CCellGrid;

enum class SettledKind {
    No,
    Empty, // no Newborn or Survivor cell, and nothing more is born
    Still, // period 1
    Periodic, // period 2 or more, or a moving pattern
};

struct Settlement {
    SettledKind kind = SettledKind::No;
    std::int64_t from = 0; // the first generation of the settled state
    std::int64_t period = 0; // 1 for Empty and Still
    std::int32_t dx = 0; // the move per period (moving mode on a torus only)
    std::int32_t dy = 0;
};

class CSettlementDetector {
public:
    static constexpr int kDefaultMaxPeriod = 1000;

    explicit CSettlementDetector(int maxPeriod = kDefaultMaxPeriod, bool moving = false);
    ~CSettlementDetector();
    CSettlementDetector(const CSettlementDetector&) = delete;
    CSettlementDetector& operator=(const CSettlementDetector&) = delete;

    // Forgets everything seen; for a grid changed other than by a step.
    void Reset();
    // The grid as it is now, at grid.m_generation, with its census. Feed the start of the run and
    // then every generation in turn; a generation that does not follow the last one fed starts
    // over. True once the run has settled (and from then on).
    bool Feed(const CCellGrid& grid, const GridCensus& census);
    bool Settled() const { return m_result.kind != SettledKind::No; }
    const Settlement& Result() const { return m_result; }

    // For tests: every hash the detector reads goes through the hook first (nullptr: none), so a
    // test can force collisions.
    using HashHook = std::function<std::uint64_t(std::uint64_t hash, std::int64_t generation)>;
    static void SetHashHook(HashHook hook);

private:
    struct Snapshot;
    struct Seen {
        std::int64_t generation;
        std::uint64_t hash;
    };

    std::uint64_t HashOf(const CCellGrid& grid, const GridCensus& census) const;
    bool Confirm(const CCellGrid& grid);
    std::int64_t FirstOfCycle(std::int64_t confirmedAt, std::int64_t period) const;
    void Remember(std::int64_t generation, std::uint64_t hash);

    int m_maxPeriod;
    bool m_moving;
    std::deque<Seen> m_history; // consecutive generations, the newest last
    std::unordered_map<std::uint64_t, std::int64_t> m_lastSeen; // hash -> newest generation
    std::unique_ptr<Snapshot> m_candidate;
    Settlement m_result;
};
