// Reads an archive's bytes in blocks of whole lines on a thread of its own, one block ahead of
// the block its caller works on, so that reading the file and placing its cells overlap. The
// bytes its caller does not use go back to the archive (Finish), which then goes on from there
// as if it had been read line by line.
//
// The archive belongs to the reader from construction to Finish (or destruction): nothing else
// may use it in between.
#pragma once

#include "CArchive.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class LineBlockReader {
public:
    struct Block {
        const char* text;
        std::size_t size;
    };

    // Blocks hold up to blockBytes bytes, and `padding` readable bytes follow each. Throws
    // std::system_error when no thread can be started.
    LineBlockReader(CArchive& ar, std::size_t blockBytes, std::size_t padding);
    // Stops reading; what was read and not given back is lost (after a failure).
    ~LineBlockReader();
    LineBlockReader(const LineBlockReader&) = delete;
    LineBlockReader& operator=(const LineBlockReader&) = delete;

    // The next block of whole lines, each ended by a line feed, valid until the next call. Size 0
    // when no line feed follows any more: at the end of the stream (its last line has none) or
    // when a line is longer than a block; nothing but Finish comes after that. A read error is
    // thrown here once the blocks read before it are taken.
    Block Next();
    // Stops reading and gives back to the archive every byte read after the first `used` bytes
    // of the last block that Next returned.
    void Finish(std::size_t used);

private:
    struct Buffer {
        std::vector<char> data;
        std::size_t carried = 0; // bytes copied from the block before: the start of a line
        std::size_t size = 0; // whole lines
        std::size_t filled = 0;
        bool ready = false;
    };

    void ReadLoop();
    void Stop();

    CArchive& m_ar;
    std::size_t m_blockBytes;
    Buffer m_buffers[2];
    int m_held = -1; // the buffer whose block the caller has
    int m_next = 0; // the buffer the caller gets next
    bool m_stop = false;
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};
