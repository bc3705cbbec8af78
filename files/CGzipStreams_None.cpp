// The gzip streams of a build without zlib (TESSAREL_GZIP=OFF, e.g. a cross build with no zlib
// for its target): gzip data are still recognised, and refused with a message instead of read.
#include "CGzipInStream.h"
#include "CGzipOutStream.h"
#include "PatternFile.h"

#include <cstring>
#include <stdexcept>

struct CGzipInStream::State { };
struct CGzipOutStream::State { };

bool GzipBuilt() { return false; }

bool IsGzip(const void* bytes, std::size_t size)
{
    return size >= 2 && std::memcmp(bytes, "\x1f\x8b", 2) == 0;
}

CGzipInStream::CGzipInStream(CArchive& compressed, std::string name)
    : m_ar(compressed)
    , m_strName(std::move(name))
{
    throw CPatternError(m_strName, 0, "gzip-compressed data, which this build does not read (built without zlib)");
}

CGzipInStream::~CGzipInStream() = default;
std::size_t CGzipInStream::Read(void*, std::size_t) { return 0; }
void CGzipInStream::Write(const void*, std::size_t) { throw std::logic_error("a gzip input is read only"); }

CGzipOutStream::CGzipOutStream(CByteStream& target, std::string name)
    : m_target(target)
    , m_strName(std::move(name))
{
    throw std::invalid_argument(m_strName + ": this build writes no gzip data (built without zlib)");
}

CGzipOutStream::~CGzipOutStream() = default;
std::size_t CGzipOutStream::Read(void*, std::size_t) { throw std::logic_error("a gzip output is write only"); }
void CGzipOutStream::Write(const void*, std::size_t) { }
void CGzipOutStream::Finish() { }
void CGzipOutStream::Deflate(int) { }
