// Move written straight from the per-topology copy rules, one cell at a time, in 64 bits: the
// yardstick for CCellGrid::Move in the transform and operation-sequence tests.
#pragma once

#include "CCellGrid.h"

#include <cstdint>
#include <memory>

// The grid `old` moved by (dx, dy); everything but the cells (size, topology, rule, generation,
// density) as in `old`.
std::unique_ptr<CCellGrid> ReferenceMove(const CCellGrid& old, std::int32_t dx, std::int32_t dy);
