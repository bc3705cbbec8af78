// Built without the window: no paint benchmarks.
#include "BenchSupport.h"

void RegisterPaintBenchmarks() { }
bool ReportPaintTargets() { return true; }
