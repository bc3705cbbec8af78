// A byte stream that gzip-compresses what is written to it into another stream. Finish() writes
// the end of the gzip data; without it the data are incomplete (an abandoned write).
#pragma once

#include "CByteStream.h"

#include <memory>
#include <string>
#include <vector>

class CGzipOutStream : public CByteStream {
public:
    CGzipOutStream(CByteStream& target, std::string name);
    ~CGzipOutStream() override;
    CGzipOutStream(const CGzipOutStream&) = delete;
    CGzipOutStream& operator=(const CGzipOutStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override; // throws: write only
    void Write(const void* buffer, std::size_t count) override;
    void Finish();

private:
    void Deflate(int flush);

    struct State;
    std::unique_ptr<State> m_pState;
    CByteStream& m_target;
    std::string m_strName;
    std::vector<unsigned char> m_output;
};
