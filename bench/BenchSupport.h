// Shared pieces of the benchmark binary: soup grids, registration with the measured quantity,
// and the rates the summary of targets reads back.
#pragma once

#include "CCellGrid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

struct BenchOptions {
    bool quick = false; // the smaller sizes only
    bool load = false; // beside a process that keeps every core busy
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
void RegisterRunInsightBenchmarks();
void RegisterSparseBenchmarks();
void RegisterTransformBenchmarks();
void RegisterFileBenchmarks();
void RegisterPatternBenchmarks();
void RegisterMacrocellBenchmarks();
void RegisterPaintBenchmarks();
void RegisterUndoBenchmarks();
// Lines of the summary of targets for the parts registered above; each returns whether its
// targets were met.
bool ReportStepTargets();
bool ReportRunInsightTargets();
bool ReportSparseTargets();
// tessarel_bench --pattern NAME SIZE GENERATIONS THREADS: one run of a pattern, and bgolly's.
int RunPattern(const char* name, int size, int generations, int threads);
bool ReportTransformTargets();
bool ReportFileTargets();
bool ReportPatternTargets();
bool ReportMacrocellTargets();
bool ReportPaintTargets();
bool ReportUndoTargets();

// A measured figure: the median over the repetitions and their spread.
struct Measured {
    double median = 0;
    double min = 0;
    double max = 0;
    explicit operator bool() const { return median > 0; }
};
// rate(a) / rate(b): the median is the ratio of the medians; the spread pairs repetition i of a
// with repetition i of b (each benchmark's repetitions run one after the other).
Measured RateRatio(const std::string& a, const std::string& b);
// The time one item of `name` takes, in units of 1 / scale seconds (scale 1000: ms).
Measured TimePerItem(const std::string& name, double scale);
// Items per second of `name`.
Measured RateOf(const std::string& name);
Measured Scaled(Measured m, double factor);

// Targets are judged by the median. A shared machine moves single figures by several per cent,
// so a median within this margin of its target counts as met (and says so).
constexpr double kTargetMargin = 0.10;
enum class Goal { AtLeast, AtMost };
// Prints "  MET ..." / "  MET (margin) ..." / "  MISSED ...", adds a row to the table and
// returns whether the target was met, the margin included. format prints one value ("%.2fx").
bool Target(const std::string& measure, Measured value, const char* format, Goal goal, double target);
// A target judged by its caller, who wrote figure and target into the text (measurements of
// whole runs beside another program, with no repetitions to take a median of).
bool Target(bool met, const std::string& text);
// A figure without a target: a row of the table and an "(info)" line.
void Info(const std::string& measure, Measured value, const char* format);

// The Markdown table of every Target and Info row of this run, headed by the machine, its load
// and the date, to f.
void PrintTable(std::FILE* f, double loadBefore);
double LoadAverage();
