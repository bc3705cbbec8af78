// Evolve with a poller: a run stopped between passes is exactly the shorter run (cells,
// generation and density), on the one-generation and the blocked path, and the progress it
// reports climbs to the total.
#include "CCellGrid.h"
#include "CEvolvePoller.h"
#include "RandomGrid.h"
#include "StepConfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <utility>
#include <vector>

namespace {

// Asks to stop at the first poll that reports at least stopAt generations done, and keeps every
// poll.
class RecordingPoller : public CEvolvePoller {
public:
    explicit RecordingPoller(std::int64_t stopAt)
        : m_stopAt(stopAt)
    {
    }
    bool Poll(std::int64_t done, std::int64_t total) override
    {
        m_polls.emplace_back(done, total);
        return done >= m_stopAt;
    }
    const std::vector<std::pair<std::int64_t, std::int64_t>>& Polls() const { return m_polls; }

private:
    std::int64_t m_stopAt;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_polls;
};

struct StopCase {
    const char* name;
    int width, height;
    Topology topology;
    std::int64_t steps;
    std::int64_t stopAt;
    bool blocked; // whether the grid is large enough for passes of several generations
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) { return os << c.name; }

// The blocked cases keep to the dense step, whose passes hold several generations; the sparse
// step, which would take the first generations of a fresh grid one by one, is left out.
class EvolveStop : public testing::TestWithParam<StopCase> {
protected:
    void SetUp() override { SetStepSparse(GetParam().blocked ? StepSparse::Off : StepSparse::Auto); }
    void TearDown() override { SetStepSparse(StepSparse::Auto); }
};

// Every poll reports the run's total and more generations than the last; on the one-generation
// path each pass is one generation, on the blocked path the first pass is several.
void ExpectProgress(const RecordingPoller& poller, const StopCase& c, std::int64_t done)
{
    const auto& polls = poller.Polls();
    ASSERT_FALSE(polls.empty());
    std::int64_t last = 0;
    for (auto [pollDone, total] : polls) {
        EXPECT_EQ(total, c.steps);
        EXPECT_GT(pollDone, last);
        if (!c.blocked) {
            EXPECT_EQ(pollDone, last + 1);
        }
        last = pollDone;
    }
    EXPECT_EQ(last, done) << "the last poll reports the generations done";
    if (c.blocked) {
        EXPECT_GT(polls.front().first, 1) << "expected a blocked pass";
    }
}

} // namespace

TEST_P(EvolveStop, StoppedRunIsTheShorterRun)
{
    const StopCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.width + c.topology));
    RandomGridParams params = ShapeParams(c.width, c.height, c.topology);
    params.randomRule = false;
    const auto start = MakeRandomGrid(rng, params);
    start->SetGeneration(INT32_MAX - 5); // the count wraps as the generations are added

    auto stopped = CopyGrid(*start);
    RecordingPoller stopper(c.stopAt);
    const std::int64_t done = stopped->Evolve(c.steps, &stopper);
    EXPECT_GE(done, c.stopAt);
    EXPECT_LT(done, c.steps);
    ExpectProgress(stopper, c, done);
    auto expected = CopyGrid(*start);
    EXPECT_EQ(expected->Evolve(done), done);
    EXPECT_EQ(GridDifference(*expected, *stopped), "") << "stopped after " << done;

    // A poller that never stops sees the run to its end, and changes nothing in it.
    auto whole = CopyGrid(*start);
    RecordingPoller watcher(INT64_MAX);
    EXPECT_EQ(whole->Evolve(c.steps, &watcher), c.steps);
    ExpectProgress(watcher, c, c.steps);
    expected = CopyGrid(*start);
    expected->Evolve(c.steps);
    EXPECT_EQ(GridDifference(*expected, *whole), "") << "not stopped";
}

// 2048 x 2048 is the smallest grid of passes of several generations; Mobius(UD)'s flipped up-down
// join keeps even that one on passes of one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, EvolveStop, testing::Values(
    StopCase { "OnePassTorus", 100, 80, Torus, 20, 7, false },
    StopCase { "OnePassKleinUD", 64, 61, KleinUD, 12, 1, false },
    StopCase { "OnePassLargeMobiusUD", 2048, 2048, MobiusUD, 6, 4, false },
    StopCase { "BlockedTorus", 2048, 2048, Torus, 40, 10, true },
    StopCase { "BlockedKleinLR", 2048, 2049, KleinLR, 30, 1, true },
    StopCase { "BlockedPlain", 2100, 2048, Plain, 25, 17, true }),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(EvolvePoller, NotCalledWithoutSteps)
{
    std::mt19937 rng(4);
    auto g = MakeRandomGrid(rng);
    g->m_density = 0.25;
    const auto before = CopyGrid(*g);
    RecordingPoller poller(0);
    for (std::int64_t steps : { std::int64_t { 0 }, std::int64_t { -3 }, std::int64_t { INT64_MIN } }) {
        EXPECT_EQ(g->Evolve(steps, &poller), 0) << steps;
        EXPECT_EQ(GridDifference(*before, *g), "") << steps;
    }
    EXPECT_TRUE(poller.Polls().empty());
}
