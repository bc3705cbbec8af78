/*
 * Keeps the step's settings in separate atomics, which the setters write and the getters read. A
 * requested path is stored unchecked; CurrentStepPath settles it against the processor when asked.
 */
#include "StepConfig.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

std::atomic<StepPath> g_path { StepPath::Auto };
std::atomic<int> g_threads { 0 };
std::atomic<int> g_depth { 0 };
std::atomic<StepSparse> g_sparse { StepSparse::Auto };

StepPath BestPath()
{
    // The processor is probed once, on the first call; initialising a local static is thread-safe.
    static const StepPath best = [] {
#if defined(TESSAREL_X86_PATHS)
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return StepPath::Avx2;
        if (__builtin_cpu_supports("ssse3"))
            return StepPath::Ssse3;
#elif defined(TESSAREL_NEON_PATHS)
        // Every ARM64 processor has NEON.
        return StepPath::Neon;
#endif
        return StepPath::Plain;
    }();
    return best;
}

} // namespace

bool StepPathAvailable(StepPath path)
{
    const StepPath best = BestPath();
    switch (path) {
    case StepPath::Auto:
    case StepPath::Plain:
        return true;
    case StepPath::Ssse3:
        // A processor whose best path is Avx2 can run the Ssse3 one as well.
        return best == StepPath::Ssse3 || best == StepPath::Avx2;
    case StepPath::Avx2:
    case StepPath::Neon:
        return best == path;
    }
    return false;
}

void SetStepPath(StepPath path) { g_path = path; }

StepPath CurrentStepPath()
{
    const StepPath path = g_path;
    // StepPathSetting values that cannot run here give way to the best path instead of failing.
    return (path == StepPath::Auto || !StepPathAvailable(path)) ? BestPath() : path;
}

const char* StepPathName(StepPath path)
{
    switch (path) {
    case StepPath::Auto:
        return "auto";
    case StepPath::Plain:
        return "plain";
    case StepPath::Ssse3:
        return "ssse3";
    case StepPath::Avx2:
        return "avx2";
    case StepPath::Neon:
        return "neon";
    }
    return "?";
}

// Negative counts become 0, the automatic setting.
void SetStepThreads(int threads) { g_threads = std::max(0, threads); }
int StepThreadSetting() { return g_threads; }

int StepCoreCount()
{
    // hardware_concurrency() may return 0 when the count is unknown, hence the minimum of 1.
    static const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return cores;
}

void SetStepBlockDepth(int depth) { g_depth = std::max(0, depth); }
int StepBlockDepthSetting() { return g_depth; }

void SetStepSparse(StepSparse sparse) { g_sparse = sparse; }
StepSparse StepSparseSetting() { return g_sparse; }
