// A random fill that a seed reproduces, independent of rand() and of everything else the program
// draws: cell i (in column order, x outer, y inner) becomes Newborn when SplitMix64(seed, i) % 100
// is below percent, else Empty. A counter-based generator, so the columns can be filled on
// several threads and still give the same cells for the same seed, size and percent.
#pragma once

#include <cstdint>

class CCellGrid;

// percent is clamped to 0..100.
void FillRandomSeeded(CCellGrid& grid, std::int32_t percent, std::uint64_t seed);
