#include "BenchSupport.h"

#include "RandomGrid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

std::unique_ptr<CCellGrid> g_soup;
int g_soupSize = 0;
bool g_soupWalls = false;
std::map<std::string, double> g_items;
// One value per repetition.
std::map<std::string, std::vector<double>> g_rates;
std::map<std::string, std::vector<double>> g_counters;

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

} // namespace

BenchOptions& Options()
{
    static BenchOptions options;
    return options;
}

std::initializer_list<int> StepSizes()
{
    static constexpr std::initializer_list<int> quick { 256, 1024, 4096 };
    static constexpr std::initializer_list<int> full { 256, 1024, 4096, 16384 };
    return Options().quick ? quick : full;
}

CCellGrid& SoupGrid(int size, bool walls)
{
    if (!g_soup || g_soupSize != size || g_soupWalls != walls) {
        g_soup.reset();
        g_soup = std::make_unique<CCellGrid>();
        g_soup->Resize(size, size);
        g_soup->m_topology = Torus;
        CellMix mix;
        mix.newborn = 50;
        mix.survivor = 0;
        mix.wall = walls ? 4 : 0;
        mix.wallLife = walls ? 1 : 0;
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
    benchmark::RegisterBenchmark(name.c_str(),
        [=](benchmark::State& state) {
            if (setup)
                setup();
            for (auto _ : state) {
                if (reset)
                    reset();
                const auto t0 = std::chrono::steady_clock::now();
                body();
                const auto t1 = std::chrono::steady_clock::now();
                state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
            }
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
    if (it != g_items.end() && seconds > 0)
        g_rates[name].push_back(it->second * iterations / seconds);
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

bool Target(bool met, const std::string& text)
{
    std::printf("  %-7s %s\n", met ? "MET" : "MISSED", text.c_str());
    return met;
}
