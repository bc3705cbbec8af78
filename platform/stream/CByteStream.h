// A source or sink of bytes under a CArchive: a file, a safe-replace file, memory, a pipe.
// Failures are thrown (CFileException for files); a short read means the end was reached.
#pragma once

#include <cstddef>
#include <string>

class CByteStream {
public:
    virtual ~CByteStream();

    // Reads up to count bytes; returns how many were read, 0 only at the end of the stream.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes or throws.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    // Hands buffered bytes on to the system. The default does nothing.
    virtual void Flush();
    // What messages call the stream: a file's path, "standard input". The default is "the input".
    virtual std::string Name() const;
};
