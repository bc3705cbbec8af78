// A persistent set of worker threads for the step. Run(parts, job) runs job(0) on the calling
// thread and job(1..parts-1) on workers 1..parts-1, always the same worker for the same part
// (so each keeps its columns in its own cache), and returns when all parts are done.
//
// Waiting spins for a few tens of microseconds, which covers the gap between the generations of
// a running evolution, and then blocks on a condition variable, so that idle or crowded-out
// workers cost nothing and a busy machine does not collapse. Run allocates nothing once the pool
// has grown to the number of parts. The parts must not depend on one another: while another
// thread (or a job) has the pool, Run does all the parts itself, one after the other.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class CThreadPool {
public:
    CThreadPool() = default;
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    template <typename Job> void Run(int parts, Job& job)
    {
        RunParts(
            parts, [](void* j, int part) { (*static_cast<Job*>(j))(part); }, &job);
    }

    // The pool shared by every grid's step.
    static CThreadPool& Shared();

private:
    using PartFn = void (*)(void*, int);
    void RunParts(int parts, PartFn fn, void* job);
    void Grow(int workers);
    void WorkerLoop(int part, std::uint64_t seen);

    std::mutex m_runMutex; // held by the thread whose job the workers run
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<std::condition_variable> m_wakes; // one per worker; a deque never moves them
    std::vector<std::thread> m_workers;
    // Written under m_mutex; read without it while spinning.
    std::atomic<std::uint64_t> m_epoch { 0 };
    std::atomic<int> m_pending { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_parts { 0 };
    PartFn m_fn = nullptr;
    void* m_job = nullptr;
};
