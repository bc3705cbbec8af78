// A persistent set of worker threads for the step. Run(parts, job) runs job(0) on the calling
// thread and job(1..parts-1) on workers 1..parts-1, always the same worker for the same part
// (so each keeps its columns in its own cache), and returns when all parts are done. A part
// whose worker has not started it by the time the caller is done with its own (the worker was
// asleep, or has lost its core to another process) the caller runs itself, so a crowded-out
// worker holds up no job.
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
    // A job as a worker reads it.
    struct Posted {
        std::uint64_t epoch;
        PartFn fn;
        void* job;
        int parts;
    };
    // One per worker, on a cache line of its own.
    struct alignas(64) Worker {
        // The epoch of the last job whose part for this worker was started, by the worker or
        // by the caller: whoever moves it up to the job's epoch runs the part.
        std::atomic<std::uint64_t> taken { 0 };
        std::condition_variable wake;
    };

    void RunParts(int parts, PartFn fn, void* job);
    void Grow(int workers);
    void WorkerLoop(int part, std::uint64_t seen, Worker& slot);
    // True when a job after `seen` has been posted, with that job in `posted`; or when the pool stops.
    bool ReadPosted(std::uint64_t seen, Posted& posted) const;
    static bool Take(Worker& worker, std::uint64_t epoch);

    std::mutex m_runMutex; // held by the thread whose job the workers run
    // Only for sleeping and waking: the hand-over itself takes no lock.
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::deque<Worker> m_slots; // a deque never moves them; only this thread indexes it
    std::vector<std::thread> m_workers;
    // The posted job, read by spinning workers as a sequence lock: m_epoch is odd while the job
    // changes and goes up by two for each job. One cache line, fetched once by each worker.
    alignas(64) std::atomic<std::uint64_t> m_epoch { 0 };
    std::atomic<PartFn> m_fn { nullptr };
    std::atomic<void*> m_job { nullptr };
    std::atomic<int> m_parts { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_sleepers { 0 }; // workers blocked, or about to block, on their wakes
    // Counted down as the handed parts finish, on a line of its own.
    alignas(64) std::atomic<int> m_pending { 0 };
    std::atomic<bool> m_callerWaits { false }; // the caller blocks on m_done
};
