#include "CThreadPool.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include <immintrin.h>

namespace {

constexpr auto kSpin = std::chrono::microseconds(50);

// Spins until done() or kSpin has passed; true when done.
template <typename Done> bool SpinUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() >= end)
            return done();
    }
}

} // namespace

CThreadPool::~CThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    for (std::condition_variable& wake : m_wakes)
        wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

CThreadPool& CThreadPool::Shared()
{
    static CThreadPool pool;
    return pool;
}

void CThreadPool::Grow(int workers)
{
    while (static_cast<int>(m_workers.size()) < workers) {
        const int part = static_cast<int>(m_workers.size()) + 1;
        // The worker starts from the current epoch: a job posted before it first looks must not
        // be missed.
        const std::uint64_t epoch = m_epoch;
        m_wakes.emplace_back();
        m_workers.emplace_back([this, part, epoch] { WorkerLoop(part, epoch); });
    }
}

void CThreadPool::RunParts(int parts, PartFn fn, void* job)
{
    std::unique_lock run(m_runMutex, std::try_to_lock);
    if (!run.owns_lock()) {
        for (int part = 0; part < parts; ++part)
            fn(job, part);
        return;
    }
    if (parts > 1) {
        try {
            Grow(parts - 1);
        } catch (const std::exception&) {
            // No more threads to be had (a process or address-space limit): the parts that no
            // worker takes run on this thread, so the step still completes.
        }
    }
    const int handed = std::min(parts - 1, static_cast<int>(m_workers.size()));
    if (handed <= 0) {
        for (int part = 0; part < std::max(parts, 1); ++part)
            fn(job, part);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_fn = fn;
        m_job = job;
        m_parts.store(handed + 1, std::memory_order_relaxed);
        m_pending.store(handed, std::memory_order_relaxed);
        m_epoch.fetch_add(1, std::memory_order_release);
    }
    // Only the workers with a part: the others sleep on.
    for (int w = 0; w < handed; ++w)
        m_wakes[static_cast<std::size_t>(w)].notify_one();
    fn(job, 0);
    for (int part = handed + 1; part < parts; ++part)
        fn(job, part);
    if (SpinUntil([this] { return m_pending.load(std::memory_order_acquire) == 0; }))
        return;
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending.load(std::memory_order_acquire) == 0; });
}

void CThreadPool::WorkerLoop(int part, std::uint64_t seen)
{
    for (;;) {
        // A job with a part for this worker, or the end.
        const auto posted = [&] {
            return m_stop.load(std::memory_order_relaxed)
                || (m_epoch.load(std::memory_order_acquire) != seen
                    && part < m_parts.load(std::memory_order_relaxed));
        };
        if (!SpinUntil(posted)) {
            std::unique_lock lock(m_mutex);
            m_wakes[static_cast<std::size_t>(part - 1)].wait(lock, posted);
        }
        if (m_stop)
            return;
        PartFn fn;
        void* job;
        int parts;
        {
            // The epoch and its job together: a later job may already be posted when this
            // worker has no part in the current one.
            std::lock_guard lock(m_mutex);
            seen = m_epoch.load(std::memory_order_relaxed);
            fn = m_fn;
            job = m_job;
            parts = m_parts.load(std::memory_order_relaxed);
        }
        if (part >= parts)
            continue;
        fn(job, part);
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock, so the caller cannot miss it between its test and its wait.
            std::lock_guard lock(m_mutex);
            m_done.notify_one();
        }
    }
}
