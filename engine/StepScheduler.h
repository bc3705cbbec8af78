// Runs the column kernels of StepKernel.h over a whole grid: on the shared thread pool, each
// thread always on the same column range, and, for several generations, in passes that carry
// a cache-sized band of columns through many generations at once (temporal blocking).
#pragma once

#include "CellBuffer.h"
#include "CellTypes.h"
#include "StepConfig.h"
#include "StepKernel.h"

constexpr int kMaxStepThreads = 256;

struct StepPlan {
    StepKernelFn kernel;
    TileKernels tileKernels; // the same path's kernels for the sparse step
    int threads; // 1..kMaxStepThreads, at most one per column
    int depth; // generations per pass; 1 = no blocking
};

// The tile kernels of a path as this build has them (the plain ones where it has none of its own).
TileKernels TileKernelsFor(StepPath path);

// The plan for `steps` generations of a grid of that shape, from StepConfig's settings.
StepPlan PlanStep(int width, int height, Topology topology, int steps);

// Fills the whole border ring of a buffer from its interior: the cells the topology joins,
// Empty elsewhere.
void FillRing(CellBuffer& buffer, Topology topology);

// The interior cell (sx, sy) whose copy ring cell (x, y) holds (x in -1..W, y in -1..H, on the
// ring), as FillRing fills it; false where the ring cell stays Empty.
bool RingSource(int width, int height, const TopologyEdges& edges, int x, int y, int& sx, int& sy);

// Fills the ring cells that a kernel over columns x0..x1-1, rows y0..y1-1 reads, and no others.
void FillRingAround(CellBuffer& buffer, Topology topology, int x0, int x1, int y0, int y1);

// The pieces of columns that a pass of `depth` generations (1: a single one) on `threads`
// threads hands out: on a large grid several a thread, so that a thread that loses its core
// holds up the pass by one piece. Each thread starts on a share of its own.
int StepPieces(int width, int height, int threads, int depth);

// One generation of `src` into `dst`, border ring included, on plan.threads threads: each piece
// fills the ring cells of its own columns, so that they stay in the cache of the thread that
// steps them. The result is the same as FillRing, then the kernel over every column.
StepCounts StepAllWithRing(
    CellBuffer& src, CellBuffer& dst, Topology topology, const StepTables& tables, const StepPlan& plan);

// The same pass for any work on the columns: on `threads` threads, the columns in StepAllWithRing's
// pieces, each piece's ring cells filled and then step(context, thread, x0, x1) called for it
// (thread 0..threads-1; a thread may get several pieces, one after another).
using RangeStepFn = void (*)(void* context, int part, int x0, int x1);
void StepRangesWithRing(CellBuffer& src, Topology topology, int threads, RangeStepFn step, void* context);

// `depth` (2..plan.depth) generations in one pass, for a topology whose up-down join does not
// flip (PlanStep plans no deeper pass for the others).
// `cells` comes with its border ring filled; the last generation ends in `cells` when depth is
// even and in `work` when it is odd. Both rings are rewritten on the way.
StepCounts StepBlocked(CellBuffer& cells, CellBuffer& work, Topology topology, const StepTables& tables,
    const StepPlan& plan, int depth);
