// Built without the files library: no file or pattern benchmarks.
#include "BenchSupport.h"

void RegisterFileBenchmarks() { }
bool ReportFileTargets() { return true; }
void RegisterPatternBenchmarks() { }
bool ReportPatternTargets() { return true; }
void RegisterMacrocellBenchmarks() { }
bool ReportMacrocellTargets() { return true; }
