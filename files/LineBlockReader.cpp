#include "LineBlockReader.h"

#include <cstring>

LineBlockReader::LineBlockReader(CArchive& ar, std::size_t blockBytes, std::size_t padding)
    : m_ar(ar)
    , m_blockBytes(blockBytes)
{
    for (Buffer& buffer : m_buffers)
        buffer.data.resize(blockBytes + padding);
    m_thread = std::thread([this] { ReadLoop(); });
}

LineBlockReader::~LineBlockReader() { Stop(); }

void LineBlockReader::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void LineBlockReader::ReadLoop()
{
    int i = 0;
    const Buffer* previous = nullptr;
    for (;;) {
        Buffer& buffer = m_buffers[i];
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || (!buffer.ready && m_held != i); });
            if (m_stop)
                return;
        }
        // The line the block before ends in starts this one. The caller may be reading the
        // block before; nobody writes it now.
        std::size_t filled = 0;
        if (previous) {
            filled = previous->filled - previous->size;
            std::memcpy(buffer.data.data(), previous->data.data() + previous->size, filled);
        }
        buffer.carried = filled;
        std::exception_ptr error;
        try {
            // At the end of the stream this reads less, and then nothing: the block after the
            // last line end has size 0.
            filled += m_ar.Read(buffer.data.data() + filled, m_blockBytes - filled);
        } catch (...) {
            error = std::current_exception();
        }
        const void* lf = error ? nullptr : memrchr(buffer.data.data(), '\n', filled);
        buffer.size
            = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data.data()) + 1 : 0;
        buffer.filled = filled;
        {
            std::lock_guard lock(m_mutex);
            buffer.ready = true;
            if (error)
                m_error = error;
        }
        m_changed.notify_all();
        // A block without a line end is the last.
        if (buffer.size == 0)
            return;
        previous = &buffer;
        i ^= 1;
    }
}

LineBlockReader::Block LineBlockReader::Next()
{
    std::unique_lock lock(m_mutex);
    if (m_held >= 0) {
        m_buffers[m_held].ready = false;
        m_held = -1;
        m_changed.notify_all();
    }
    Buffer& buffer = m_buffers[m_next];
    m_changed.wait(lock, [&] { return buffer.ready; });
    if (buffer.size == 0 && m_error)
        std::rethrow_exception(m_error);
    m_held = m_next;
    m_next ^= 1;
    return { buffer.data.data(), buffer.size };
}

void LineBlockReader::Finish(std::size_t used)
{
    Stop();
    // In the stream's order: the rest of the block the caller has, then the one read after it,
    // without the bytes it carried over.
    if (m_held < 0)
        return;
    const Buffer& held = m_buffers[m_held];
    const Buffer& after = m_buffers[m_held ^ 1];
    if (after.ready)
        m_ar.Unread(after.data.data() + after.carried, after.filled - after.carried);
    m_ar.Unread(held.data.data() + used, held.filled - used);
}
