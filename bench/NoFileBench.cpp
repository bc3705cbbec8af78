// Built without the files library: no file benchmarks.
#include "BenchSupport.h"

void RegisterFileBenchmarks() { }
bool ReportFileTargets() { return true; }
void RegisterMacrocellBenchmarks() { }
bool ReportMacrocellTargets() { return true; }
