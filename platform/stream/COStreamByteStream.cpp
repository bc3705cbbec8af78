/*
 * Adapts a std::ostream to the byte stream interface, for writing only. Write and Flush both end
 * in Check, which turns the ostream's error state into an exception.
 */
#include "COStreamByteStream.h"

#include "CFileException.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

std::string LastErrorReason(const char* general) { return errno != 0 ? std::strerror(errno) : general; }

COStreamByteStream::COStreamByteStream(std::ostream& out, std::string name)
    : m_out(out)
    , m_strName(std::move(name))
{
}

std::size_t COStreamByteStream::Read(void*, std::size_t)
{
    throw CFileException("read", m_strName, "it is an output");
}

void COStreamByteStream::Write(const void* buffer, std::size_t count)
{
    m_out.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    Check();
}

void COStreamByteStream::Flush()
{
    m_out.flush();
    Check();
}

void COStreamByteStream::Check()
{
    // The error state stays set until someone clears it, so later writes throw as well.
    if (!m_out)
        throw CFileException("write", m_strName, LastErrorReason("write error"));
}
