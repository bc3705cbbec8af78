// The inner loop of one generation, kept apart from CCellGrid::Evolve so that it can be
// replaced by faster versions that give bit-identical results.
#pragma once

#include "CellBuffer.h"

#include <cstdint>

// Next state by current state and live-neighbour count.
struct StepRule {
    std::uint8_t next[kCellStateCount][9];
};

StepRule MakeStepRule(const std::uint8_t born[9], const std::uint8_t survive[9]);

struct StepCounts {
    std::int64_t live = 0;
    std::int64_t nonWall = 0;
};

// Computes the next state of columns x0..x1-1 of `src` (whose border ring is already filled)
// into `dst`, and counts the live and the non-wall cells of the result.
StepCounts StepColumns(const CellBuffer& src, CellBuffer& dst, const StepRule& rule, int x0, int x1);
