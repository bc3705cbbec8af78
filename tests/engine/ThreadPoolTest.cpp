// The thread pool's hand-over: every part of every job runs exactly once and before Run returns,
// whether the workers are on time, late (the caller then runs their parts) or asleep, and while a
// second thread uses the pool too.
#include "CThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kMaxParts = 6;

// The runs of each part of one job; kept until the end, so that a part run a second time, or
// after its Run has returned, shows up as a count other than one.
struct JobRecord {
    std::atomic<int> runs[kMaxParts] {};
    std::atomic<bool> returned { false };
    std::atomic<int> afterReturn { 0 };
};

void SpinFor(std::chrono::microseconds d)
{
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) { }
}

// Runs `jobs` jobs of 1..kMaxParts parts on `pool`; some parts take long enough for the caller to
// finish first and run a worker's part itself, and some gaps are long enough for the workers to
// fall asleep.
std::vector<std::unique_ptr<JobRecord>> RunJobs(CThreadPool& pool, int jobs, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::unique_ptr<JobRecord>> records;
    for (int i = 0; i < jobs; ++i) {
        records.push_back(std::make_unique<JobRecord>());
        JobRecord& record = *records.back();
        const int parts = 1 + static_cast<int>(rng() % kMaxParts);
        const int slowPart = static_cast<int>(rng() % (2 * kMaxParts));
        const auto slow = std::chrono::microseconds(rng() % 40);
        auto job = [&](int part) {
            if (record.returned.load())
                record.afterReturn.fetch_add(1);
            if (part == slowPart)
                SpinFor(slow);
            record.runs[part].fetch_add(1);
        };
        pool.Run(parts, job);
        record.returned.store(true);
        for (int p = 0; p < parts; ++p)
            EXPECT_EQ(record.runs[p].load(), 1) << "job " << i << " part " << p << " of " << parts;
        if (rng() % 64 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return records;
}

void ExpectEachPartOnce(const std::vector<std::unique_ptr<JobRecord>>& records)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]->afterReturn.load(), 0) << "job " << i;
        for (int p = 0; p < kMaxParts; ++p)
            EXPECT_LE(records[i]->runs[p].load(), 1) << "job " << i << " part " << p;
    }
}

TEST(ThreadPoolTest, EveryPartRunsOnceBeforeRunReturns)
{
    CThreadPool pool;
    const auto records = RunJobs(pool, 4000, 1);
    // Checked once more at the end: a worker that woke up late must not have run an old part.
    ExpectEachPartOnce(records);
}

TEST(ThreadPoolTest, TwoThreadsShareOnePool)
{
    CThreadPool pool;
    std::vector<std::unique_ptr<JobRecord>> other;
    std::thread second([&] { other = RunJobs(pool, 1500, 2); });
    const auto records = RunJobs(pool, 1500, 3);
    second.join();
    ExpectEachPartOnce(records);
    ExpectEachPartOnce(other);
}

// Parts that end about when the caller stops spinning and goes to sleep: the last worker to
// finish must wake it, whichever of the two comes first. A missed wake-up hangs here.
TEST(ThreadPoolTest, ACallerGoneToSleepIsWokenByTheLastPart)
{
    CThreadPool pool;
    std::mt19937 rng(4);
    for (int i = 0; i < 2000; ++i) {
        const int parts = 2 + static_cast<int>(rng() % 3);
        const auto length = std::chrono::microseconds(40 + rng() % 30);
        std::atomic<int> done { 0 };
        auto job = [&](int part) {
            if (part > 0)
                SpinFor(length);
            done.fetch_add(1);
        };
        pool.Run(parts, job);
        ASSERT_EQ(done.load(), parts) << "job " << i;
    }
}

} // namespace

// The pool grows to many workers while the ones it has are still looking at their last job
// (or going to sleep after it): adding workers must not move what those workers use.
TEST(ThreadPoolTest, GrowsWhileItsWorkersAreBusy)
{
    for (int round = 0; round < 4; ++round) {
        CThreadPool fresh;
        for (int parts = 2; parts <= 120; parts += 2) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(parts));
            auto job = [&](int part) { runs[static_cast<std::size_t>(part)].fetch_add(1); };
            fresh.Run(parts, job);
            for (int p = 0; p < parts; ++p)
                ASSERT_EQ(runs[static_cast<std::size_t>(p)].load(), 1) << parts << " parts, part " << p;
        }
    }
}

// With the address space nearly used up no worker can be started, and the parts run on the
// caller; once threads can be had again, each worker must take the part the caller hands it.
TEST(ThreadPoolTest, WorkersStartedAfterAFailedStartRunEachPartOnce)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto runJobs = [](CThreadPool& pool, int jobs) {
        for (int i = 0; i < jobs; ++i) {
            std::atomic<int> runs[4] {};
            auto job = [&](int part) { runs[part].fetch_add(1); };
            pool.Run(4, job);
            for (const std::atomic<int>& r : runs)
                if (r.load() != 1)
                    return false;
        }
        return true;
    };
    EXPECT_EXIT(
        {
            alarm(10); // a hang fails too
            CThreadPool pool;
            rlimit saved {};
            getrlimit(RLIMIT_AS, &saved);
            unsigned long pages = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%lu", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            rlimit low = saved;
            // Room for a little memory, not for a thread's stack.
            low.rlim_cur = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (2u << 20);
            if (pages == 0 || setrlimit(RLIMIT_AS, &low) != 0)
                std::exit(2);
            const bool alone = runJobs(pool, 10);
            setrlimit(RLIMIT_AS, &saved);
            std::exit(alone && runJobs(pool, 2000) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
#endif
}
