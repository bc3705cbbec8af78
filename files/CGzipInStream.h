// A byte stream of the bytes that gzip data decompress to, read from an archive (the compressed
// file) as they are needed, so only a buffer of either is held. Members one after another are one
// stream, as gunzip reads them. Damaged or cut-off data is a CPatternError naming the file.
#pragma once

#include "CArchive.h"
#include "CByteStream.h"

#include <memory>
#include <string>
#include <vector>

class CGzipInStream : public CByteStream {
public:
    CGzipInStream(CArchive& compressed, std::string name);
    ~CGzipInStream() override;
    CGzipInStream(const CGzipInStream&) = delete;
    CGzipInStream& operator=(const CGzipInStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override; // throws: read only

private:
    struct State;
    std::unique_ptr<State> m_pState;
    CArchive& m_ar;
    std::string m_strName;
    std::vector<unsigned char> m_input;
    bool m_bEnd = false;
    bool m_bInputEnd = false;
};

// Whether this build reads and writes gzip data (it was built with zlib).
bool GzipBuilt();
// Whether bytes start with gzip's magic bytes 1f 8b.
bool IsGzip(const void* bytes, std::size_t size);
