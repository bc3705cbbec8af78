// Shared pieces of the benchmark binary: soup grids, registration with the measured quantity,
// and the rates the summary of targets reads back.
#pragma once

#include "CCellGrid.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

struct BenchOptions {
    bool quick = false; // the smaller sizes only
};
BenchOptions& Options();

// The grid sizes of the step and copy benchmarks for this run.
std::initializer_list<int> StepSizes();

// A size x size random 50% soup of Newborn cells (with walls: 4% Wall and 1% WallLife taken from
// the Empty share), Torus, B3/S23, from a fixed seed. Kept until a grid of another kind is asked
// for, so the benchmarks of one size share one grid.
CCellGrid& SoupGrid(int size, bool walls = false);
void DropSoupGrid();

// Registers `name`; each iteration of `body` handles `items` items of `unit` ("cells", "bytes"),
// timed by wall clock, so threaded work counts as it should. `reset`, when given, runs before
// each iteration, untimed.
void AddBench(const std::string& name, double items, const char* unit, std::function<void()> body,
    std::function<void()> setup = {}, std::function<void()> reset = {});

// Items per second measured for `name` in this run, or 0 when it did not run; with
// --benchmark_repetitions, the median of the repetitions.
double MeasuredRate(const std::string& name);
void RecordRun(const std::string& name, double seconds, double iterations);
// A user counter of `name` in this run (the median of the repetitions), or 0.
double MeasuredCounter(const std::string& name, const std::string& counter);
void RecordCounter(const std::string& name, const std::string& counter, double value);

void RegisterStepBenchmarks();
void RegisterSparseBenchmarks();
void RegisterTransformBenchmarks();
void RegisterFileBenchmarks();
void RegisterPaintBenchmarks();
// Lines of the summary of targets for the parts registered above; each returns whether its
// targets were met.
bool ReportStepTargets();
bool ReportSparseTargets();
// tessarel_bench --pattern NAME SIZE GENERATIONS THREADS: one run of a pattern, and bgolly's.
int RunPattern(const char* name, int size, int generations, int threads);
bool ReportTransformTargets();
bool ReportFileTargets();
bool ReportPaintTargets();

// "  MET  one core ..." / "  MISSED one core ...": prints a line and returns `met`.
bool Target(bool met, const std::string& text);
