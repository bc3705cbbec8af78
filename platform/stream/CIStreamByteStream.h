// A byte stream reading from a std::istream (standard input for INPUT "-"); a null stream is empty.
// A failing istream is a CFileException naming the stream.
#pragma once

#include "CByteStream.h"

#include <iosfwd>
#include <string>

class CIStreamByteStream : public CByteStream {
public:
    CIStreamByteStream(std::istream* in, std::string name);

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override; // throws: read only
    std::string Name() const override { return m_strName; }

private:
    std::istream* m_pIn;
    std::string m_strName;
};
