#include "CThreadPool.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

// Tells the core that this is a wait loop, so that it lends its resources to the other thread on
// the core and leaves the loop without a pipeline flush.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

constexpr auto kSpin = std::chrono::microseconds(50);

// Spins until done() or kSpin has passed; true when done. It never yields: a worker that gave up
// its core while waiting could lose it to another process for a whole time slice and miss the
// next generation.
template <typename Done> bool SpinUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            CpuRelax();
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
    for (Worker& worker : m_slots)
        worker.wake.notify_all();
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
        const std::uint64_t epoch = m_epoch.load(std::memory_order_relaxed);
        // A slot may be left over from a thread that could not be started.
        if (m_slots.size() < static_cast<std::size_t>(part))
            m_slots.emplace_back();
        // The worker keeps its own slot: the deque's index moves while it grows, the slots do not.
        Worker* slot = &m_slots[static_cast<std::size_t>(part - 1)];
        m_workers.emplace_back([this, part, epoch, slot] { WorkerLoop(part, epoch, *slot); });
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
    // Every worker of the last job is done with it, so only the ones without a part in it may
    // still be reading it; the odd epoch tells them to read again.
    const std::uint64_t epoch = m_epoch.load(std::memory_order_relaxed);
    // Released, so that a worker that sees any of the new job also sees the odd epoch.
    m_epoch.store(epoch + 1, std::memory_order_relaxed);
    m_fn.store(fn, std::memory_order_release);
    m_job.store(job, std::memory_order_release);
    m_parts.store(handed + 1, std::memory_order_release);
    m_pending.store(handed, std::memory_order_relaxed);
    // Sequentially consistent, like the sleepers' count: either a worker about to block sees
    // this job, or this thread sees it blocking and wakes it. An exchange, not a store: under
    // qemu-user on x86-64 the load after an ARM64 sequentially consistent store could pass it,
    // and a job then waited for ever; a read-modify-write is a full barrier everywhere.
    m_epoch.exchange(epoch + 2, std::memory_order_seq_cst);
    if (m_sleepers.load(std::memory_order_seq_cst) > 0) {
        std::lock_guard lock(m_mutex);
        // Only the workers with a part: the others sleep on.
        for (int w = 0; w < handed; ++w)
            m_slots[static_cast<std::size_t>(w)].wake.notify_one();
    }
    fn(job, 0);
    for (int part = handed + 1; part < parts; ++part)
        fn(job, part);
    const std::uint64_t posted = epoch + 2;
    for (int w = 0; w < handed; ++w) {
        if (Take(m_slots[static_cast<std::size_t>(w)], posted)) {
            fn(job, w + 1);
            m_pending.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    if (SpinUntil([this] { return m_pending.load(std::memory_order_acquire) == 0; }))
        return;
    std::unique_lock lock(m_mutex);
    // An exchange for the same reason as the epoch's.
    m_callerWaits.exchange(true, std::memory_order_seq_cst);
    m_done.wait(lock, [this] { return m_pending.load(std::memory_order_seq_cst) == 0; });
    m_callerWaits.store(false, std::memory_order_relaxed);
}

bool CThreadPool::Take(Worker& worker, std::uint64_t epoch)
{
    // A worker may come with a job long finished, whose part the caller ran; the caller may
    // since have taken its part of a later job too.
    std::uint64_t taken = worker.taken.load(std::memory_order_relaxed);
    while (taken < epoch) {
        if (worker.taken.compare_exchange_weak(taken, epoch, std::memory_order_relaxed))
            return true;
    }
    return false;
}

bool CThreadPool::ReadPosted(std::uint64_t seen, Posted& posted) const
{
    if (m_stop.load(std::memory_order_relaxed))
        return true;
    // Sequentially consistent, for the worker that has just counted itself a sleeper: with an
    // acquire load, the caller's test of the count and this test could both miss each other.
    const std::uint64_t epoch = m_epoch.load(std::memory_order_seq_cst);
    if (epoch == seen || (epoch & 1) != 0)
        return false;
    // Acquired, so that the second look at the epoch comes after them.
    posted.fn = m_fn.load(std::memory_order_acquire);
    posted.job = m_job.load(std::memory_order_acquire);
    posted.parts = m_parts.load(std::memory_order_acquire);
    // A later job may have been posted meanwhile when this worker had no part in this one.
    if (m_epoch.load(std::memory_order_relaxed) != epoch)
        return false;
    posted.epoch = epoch;
    return true;
}

void CThreadPool::WorkerLoop(int part, std::uint64_t seen, Worker& slot)
{
    for (;;) {
        Posted posted {};
        const auto ready = [&] { return ReadPosted(seen, posted); };
        if (!SpinUntil(ready)) {
            std::unique_lock lock(m_mutex);
            m_sleepers.fetch_add(1, std::memory_order_seq_cst);
            while (!ready())
                slot.wake.wait(lock);
            m_sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
        if (m_stop)
            return;
        seen = posted.epoch;
        // No part in this job, or the caller has run it already.
        if (part >= posted.parts || !Take(slot, posted.epoch))
            continue;
        posted.fn(posted.job, part);
        if (m_pending.fetch_sub(1, std::memory_order_seq_cst) == 1
            && m_callerWaits.load(std::memory_order_seq_cst)) {
            // Under the lock, so the caller cannot miss it between its test and its wait.
            std::lock_guard lock(m_mutex);
            m_done.notify_one();
        }
    }
}
