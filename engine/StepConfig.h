// How the step runs: which instruction set, how many threads, how many generations per pass.
// Any choice gives bit-identical results; the settings exist so that tests and benchmarks can
// compare the paths. Set them only while no Evolve runs.
#pragma once

enum class StepPath {
    Auto, // the best the processor has
    Plain,
    Ssse3, // x86-64 only
    Avx2, // x86-64 only
    Neon, // ARM64 only
};

// Which paths exist is settled when the engine is built (engine/CMakeLists.txt): the x86 ones on
// x86-64, NEON on ARM64, only Plain elsewhere; which of them the processor runs, at run time.
// A path the build or the processor lacks falls back to the best one it has.
void SetStepPath(StepPath path);
// The path Evolve uses now, never Auto.
StepPath CurrentStepPath();
bool StepPathAvailable(StepPath path);
const char* StepPathName(StepPath path);

// 0 (the default): all cores, and one thread for small grids. n > 0: n threads on every grid,
// though never more than one per column.
void SetStepThreads(int threads);
int StepThreadSetting();
// The number of cores the automatic setting uses.
int StepCoreCount();

// Generations computed per pass over the grid (temporal blocking). 0 (the default): chosen by
// the grid's size; 1: one pass per generation; n > 1: up to n, also on small grids, where the
// grid and the topology allow it.
void SetStepBlockDepth(int depth);
int StepBlockDepthSetting();

// Whether a generation may skip the tiles whose neighbourhood did not change (see
// docs/sparse-step.md). Auto (the default): chosen every generation by the share of tiles that
// would be computed, and never while a pass depth above 1 is set; Off: every cell every
// generation, as one dense pass; Always: tile by tile even on dense grids.
enum class StepSparse {
    Auto,
    Off,
    Always,
};

void SetStepSparse(StepSparse sparse);
StepSparse StepSparseSetting();
