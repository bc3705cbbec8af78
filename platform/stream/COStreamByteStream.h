// A byte stream writing into a std::ostream (standard output for "-o -"). A failing ostream is a
// CFileException naming the stream, with errno's reason when there is one.
#pragma once

#include "CByteStream.h"

#include <iosfwd>
#include <string>

class COStreamByteStream : public CByteStream {
public:
    COStreamByteStream(std::ostream& out, std::string name);

    std::size_t Read(void* buffer, std::size_t count) override; // throws: write only
    void Write(const void* buffer, std::size_t count) override;
    void Flush() override;

private:
    void Check();

    std::ostream& m_out;
    std::string m_strName;
};

// errno's text for the last failed call, or a general one.
std::string LastErrorReason(const char* general);
