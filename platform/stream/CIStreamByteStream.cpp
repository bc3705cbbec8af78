/*
 * Adapts a std::istream to the byte stream interface, for reading only.
 */
#include "CIStreamByteStream.h"

#include "CFileException.h"
#include "COStreamByteStream.h"

#include <istream>
#include <utility>

CIStreamByteStream::CIStreamByteStream(std::istream* in, std::string name)
    : m_pIn(in)
    , m_strName(std::move(name))
{
}

std::size_t CIStreamByteStream::Read(void* buffer, std::size_t count)
{
    if (!m_pIn)
        return 0;
    m_pIn->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const auto n = static_cast<std::size_t>(m_pIn->gcount());
    // A read cut short by the end sets failbit and eofbit, which is no error here: gcount tells
    // how many bytes came. Only badbit throws.
    if (m_pIn->bad())
        throw CFileException("read", m_strName, LastErrorReason("read error"));
    return n;
}

void CIStreamByteStream::Write(const void*, std::size_t)
{
    throw CFileException("write", m_strName, "it is an input");
}
