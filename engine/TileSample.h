// A look at how much of a grid is active without tracking its tiles: a few tiles spread over the
// grid, each stepped two generations on its own in a small scratch buffer (the tile and a
// two-cell frame, then the tile again), say which of them change both since the generation
// before and against two generations back, as the tiles that the sparse step computes do. The
// grid's buffers are only read, so the look needs nothing known about them and costs the two
// generations of the sampled tiles alone.
#pragma once

#include "CellBuffer.h"
#include "StepKernel.h"

#include <cstdint>

struct TileSample {
    int tiles; // sampled: 0 when the grid has too few tiles away from its edges
    int changing; // of those, the ones that change both ways
};

// Up to `samples` distinct tiles of `tileSize` x `tileSize` cells (on the grid's tile lattice,
// none touching an edge, so the topology plays no part), picked from `seed`, all of them when
// there are no more than that.
TileSample SampleTiles(const CellBuffer& cells, const StepTables& tables, StepTileFn tile, int tileSize,
    int samples, std::uint64_t seed);
