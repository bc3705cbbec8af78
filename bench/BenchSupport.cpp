/*
 * Keeps the shared state of one benchmark run: a cached soup grid, the item count of each
 * registered benchmark, the rates and counters of its repetitions, and the rows of the result
 * table. AddBench stores the item count under the benchmark's name, and RecordRun later looks it
 * up to turn a run's time into a rate. The Report functions read these rates back as medians with
 * their spread and pass them to Target or Info, which print a line and append a row. PrintTable
 * writes those rows, so it has to come after registration, the run and the reports.
 */
#include "BenchSupport.h"

#include "RandomGrid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// The one cached grid; the size and the walls flag below are the key that SoupGrid compares before
// handing it out again.
std::unique_ptr<CCellGrid> g_soup;
int g_soupSize = 0;
bool g_soupWalls = false;
// Items handled by one iteration, by benchmark name. RecordRun drops a run whose name is not in
// here.
std::map<std::string, double> g_items;
// One value per repetition.
std::map<std::string, std::vector<double>> g_rates;
// The key is the benchmark name, a newline and the counter name, so that one map serves both
// levels.
std::map<std::string, std::vector<double>> g_counters;

// Takes its values by copy because it sorts them: the stored repetitions must keep their order for
// the pairing in RateRatio. {3, 1, 2} gives 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and no values
// give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianOf(const std::map<std::string, std::vector<double>>& values, const std::string& key)
{
    const auto it = values.find(key);
    return it == values.end() ? 0.0 : Median(it->second);
}

// Looks up with find, so asking for a benchmark that did not run adds no empty entry to g_rates.
// The static empty vector gives the returned reference something that outlives the call.
const std::vector<double>& RatesOf(const std::string& name)
{
    static const std::vector<double> none;
    const auto it = g_rates.find(name);
    return it == g_rates.end() ? none : it->second;
}

struct Row {
    std::string measure;
    std::string median;
    std::string spread;
    std::string target;
    std::string verdict;
};
std::vector<Row> g_rows;
int g_repetitions = 0;

// format must take exactly one double. Text beyond 63 characters is cut off by snprintf, not
// written past the buffer.
std::string Print(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The first line of a /proc file that starts with key, after its colon.
std::string ProcField(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A prefix match, so the first line that begins with key wins. "MemTotal:   16384 kB"
        // yields "16384 kB", whose unit PrintTable's atof then ignores.
        if (line.compare(0, key.size(), key) == 0) {
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                return "";
            const auto start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? "" : line.substr(start);
        }
    }
    return "";
}

} // namespace

// main fills these in before the benchmarks are registered, because the grid sizes chosen at
// registration depend on quick.
BenchOptions& Options()
{
    static BenchOptions options;
    return options;
}

std::initializer_list<int> StepSizes()
{
    // An initializer_list only points at its array; static storage keeps that array alive after
    // the return.
    static constexpr std::initializer_list<int> quick { 256, 1024, 4096 };
    static constexpr std::initializer_list<int> full { 256, 1024, 4096, 16384 };
    return Options().quick ? quick : full;
}

CCellGrid& SoupGrid(int size, bool walls)
{
    // On a match the grid comes back as its last user left it, not freshly filled.
    if (!g_soup || g_soupSize != size || g_soupWalls != walls) {
        // The old grid is freed before the new one is allocated, so two large grids never exist
        // here at once. References from earlier calls are invalid from this point.
        g_soup.reset();
        g_soup = std::make_unique<CCellGrid>();
        g_soup->Resize(size, size);
        g_soup->m_topology = Torus;
        CellMix mix;
        mix.newborn = 50;
        mix.survivor = 0;
        mix.wall = walls ? 4 : 0;
        mix.wallLife = walls ? 1 : 0;
        // The seed depends on the size alone, so a rebuilt grid of the same size and mix starts
        // from the same random sequence.
        std::mt19937 rng(20261222u + static_cast<unsigned>(size));
        RandomizeCells(*g_soup, rng, mix);
        // Mirrored twice: the same cells, and both buffers in memory before any clock starts.
        g_soup->ReverseLR();
        g_soup->ReverseLR();
        g_soupSize = size;
        g_soupWalls = walls;
    }
    return *g_soup;
}

// The walls flag can stay as it is, since the null pointer alone makes the next SoupGrid call
// rebuild.
void DropSoupGrid()
{
    g_soup.reset();
    g_soupSize = 0;
}

void AddBench(const std::string& name, double items, const char* unit, std::function<void()> body,
    std::function<void()> setup, std::function<void()> reset)
{
    g_items[name] = items;
    const std::string counter = std::string(unit) + "/s";
    // The lambda copies the functions, the count and the counter name, because it runs long after
    // AddBench has returned.
    benchmark::RegisterBenchmark(name.c_str(),
        [=](benchmark::State& state) {
            // Runs at each entry to the benchmark function. The library may enter it several times
            // while it looks for an iteration count, and again for repetitions, so setup must bear
            // being repeated.
            if (setup)
                setup();
            for (auto _ : state) {
                if (reset)
                    reset();
                // Only body lies between the two clock readings; reset has finished by then and
                // stays out of the reported time.
                const auto t0 = std::chrono::steady_clock::now();
                body();
                const auto t1 = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
            }
            // The library multiplies this value by the iterations and divides by the time: 1000
            // items in 10 iterations over 0.5 s show as 20000 per second.
            state.counters[counter]
                = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.3);
}

void RecordRun(const std::string& name, double seconds, double iterations)
{
    const auto it = g_items.find(name);
    // A zero time is skipped because it would make the division below produce an infinite rate.
    if (it != g_items.end() && seconds > 0) {
        auto& rates = g_rates[name];
        rates.push_back(it->second * iterations / seconds);
        // Ends up as the largest number of repetitions that one benchmark recorded, which the
        // table's heading reports.
        g_repetitions = std::max(g_repetitions, static_cast<int>(rates.size()));
    }
}

double MeasuredRate(const std::string& name) { return MedianOf(g_rates, name); }

void RecordCounter(const std::string& name, const std::string& counter, double value)
{
    g_counters[name + "\n" + counter].push_back(value);
}

double MeasuredCounter(const std::string& name, const std::string& counter)
{
    return MedianOf(g_counters, name + "\n" + counter);
}

// With a = {10, 30, 20} and b = {10, 10, 10} the median is 20 / 10 = 2 and the spread 1..3. If
// either benchmark has no rates the result is all zero and tests as false, so callers can leave
// out the line.
Measured RateRatio(const std::string& a, const std::string& b)
{
    const auto& ra = RatesOf(a);
    const auto& rb = RatesOf(b);
    const double mb = Median(rb);
    if (ra.empty() || mb <= 0)
        return {};
    Measured m;
    // Starting the spread at the ratio of the medians keeps min <= median <= max, even where no
    // single pair reaches that ratio.
    m.median = m.min = m.max = Median(ra) / mb;
    for (std::size_t i = 0; i < std::min(ra.size(), rb.size()); ++i) {
        m.min = std::min(m.min, ra[i] / rb[i]);
        m.max = std::max(m.max, ra[i] / rb[i]);
    }
    return m;
}

Measured TimePerItem(const std::string& name, double scale)
{
    const auto& rates = RatesOf(name);
    if (rates.empty())
        return {};
    const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
    // Time is the inverse of rate, so the highest rate gives the smallest time. Rates of 100, 160
    // and 200 at scale 1000 become 6.25 ms with a spread of 5..10 ms.
    return { scale / Median(rates), scale / *high, scale / *low };
}

Measured RateOf(const std::string& name)
{
    const auto& rates = RatesOf(name);
    // An empty list has no smallest or largest element to dereference, so it returns early with a
    // figure that tests as false.
    if (rates.empty())
        return {};
    const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
    return { Median(rates), *low, *high };
}

Measured Scaled(Measured m, double factor) { return { m.median * factor, m.min * factor, m.max * factor }; }

bool Target(const std::string& measure, Measured value, const char* format, Goal goal, double target)
{
    const bool atLeast = goal == Goal::AtLeast;
    const bool met = atLeast ? value.median >= target : value.median <= target;
    // With a target of 2.0 at least, 1.85 is still within the margin (the limit is 1.8) and 1.7 is
    // missed; with 3.0 at most, the limit is 3.3.
    const bool withinMargin = atLeast ? value.median >= target * (1 - kTargetMargin)
                                      : value.median <= target * (1 + kTargetMargin);
    const char* verdict = met ? "MET" : withinMargin ? "MET (margin)" : "MISSED";
    const std::string spread = Print(format, value.min) + ".." + Print(format, value.max);
    const std::string goalText = std::string(atLeast ? ">= " : "<= ") + Print(format, target);
    std::printf("  %-12s %s: %s (%s) (target %s)\n", verdict, measure.c_str(),
        Print(format, value.median).c_str(), spread.c_str(), goalText.c_str());
    g_rows.push_back({ measure, Print(format, value.median), spread, goalText, verdict });
    return met || withinMargin;
}

// The verdict is taken as given, with no margin, and the columns for median, spread and target
// stay blank.
bool Target(bool met, const std::string& text)
{
    std::printf("  %-12s %s\n", met ? "MET" : "MISSED", text.c_str());
    g_rows.push_back({ text, "", "", "", met ? "MET" : "MISSED" });
    return met;
}

void Info(const std::string& measure, Measured value, const char* format)
{
    const std::string spread = Print(format, value.min) + ".." + Print(format, value.max);
    std::printf("  %-12s %s: %s (%s)\n", "(info)", measure.c_str(), Print(format, value.median).c_str(),
        spread.c_str());
    g_rows.push_back({ measure, Print(format, value.median), spread, "", "" });
}

double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    // Stays -1 when the file cannot be opened, which sets it apart from a real load of 0.
    double load = -1;
    in >> load;
    return load;
}

// main calls this once for the console and again for the file. The date and the load after the run
// are read anew each time, so the two copies may differ there.
void PrintTable(std::FILE* f, double loadBefore)
{
    const std::time_t now = std::time(nullptr);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    // MemTotal is in kB.
    const double memoryGiB = std::atof(ProcField("/proc/meminfo", "MemTotal").c_str()) / (1024.0 * 1024.0);
    std::fprintf(f,
        "Measured %s by `tessarel_bench`: %u cores (`nproc`), \"%s\", %.1f GiB of memory, load average %.2f "
        "before and %.2f after the run (1 minute), %d repetition%s a benchmark (the median "
        "first, then the smallest..largest repetition).\n\n",
        date, std::thread::hardware_concurrency(), ProcField("/proc/cpuinfo", "model name").c_str(),
        memoryGiB, loadBefore, LoadAverage(), g_repetitions, g_repetitions == 1 ? "" : "s");
    if (Options().load)
        std::fprintf(f,
            "With `--load`: a second process spun one thread per core at normal priority all through "
            "the benchmarks (the load average above includes it).\n\n");
    std::fprintf(f, "| measure | median | spread | target | |\n|---|---|---|---|---|\n");
    for (const Row& row : g_rows)
        std::fprintf(f, "| %s | %s | %s | %s | %s |\n", row.measure.c_str(), row.median.c_str(),
            row.spread.c_str(), row.target.c_str(), row.verdict.c_str());
    std::fprintf(f,
        "\nTargets are judged by the median; \"MET (margin)\" is a median within %.0f%% of its target, "
        "which a shared machine moves by as much.\n",
        100 * kTargetMargin);
}
