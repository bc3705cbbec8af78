#include "CThreadPool.h"

CThreadPool::~CThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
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
        // The worker starts from the current epoch: a job posted before it first takes the lock
        // must not be missed.
        const std::uint64_t epoch = m_epoch;
        m_workers.emplace_back([this, part, epoch] { WorkerLoop(part, epoch); });
    }
}

void CThreadPool::RunParts(int parts, PartFn fn, void* job)
{
    if (parts <= 1) {
        fn(job, 0);
        return;
    }
    Grow(parts - 1);
    {
        std::lock_guard lock(m_mutex);
        m_fn = fn;
        m_job = job;
        m_parts = parts;
        m_pending = parts - 1;
        ++m_epoch;
    }
    m_wake.notify_all();
    fn(job, 0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
}

void CThreadPool::WorkerLoop(int part, std::uint64_t seen)
{
    for (;;) {
        PartFn fn = nullptr;
        void* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_epoch != seen; });
            if (m_stop)
                return;
            seen = m_epoch;
            if (part >= m_parts)
                continue;
            fn = m_fn;
            job = m_job;
        }
        fn(job, part);
        std::lock_guard lock(m_mutex);
        if (--m_pending == 0)
            m_done.notify_one();
    }
}
