/*
 * Inflates gzip data on demand: Read refills m_input from the archive when zlib has used it up,
 * and zlib writes straight into the caller's buffer. The z_stream lives across calls, so a Read
 * resumes where the last one stopped, with unused input still in m_input. m_bInputEnd marks the
 * archive as exhausted, m_bEnd the decompressed data; after the latter Read returns 0.
 */
#include "CGzipInStream.h"

#include "PatternFile.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace {
constexpr std::size_t kInput = std::size_t(1) << 16;
}

struct CGzipInStream::State {
    z_stream z {};
};

bool GzipBuilt() { return true; }

bool IsGzip(const void* bytes, std::size_t size)
{
    const auto* b = static_cast<const unsigned char*>(bytes);
    return size >= 2 && b[0] == 0x1f && b[1] == 0x8b;
}

CGzipInStream::CGzipInStream(CArchive& compressed, std::string name)
    : m_pState(std::make_unique<State>())
    , m_ar(compressed)
    , m_strName(std::move(name))
    , m_input(kInput)
{
    // 16 + MAX_WBITS: gzip data only, with its header and check sum.
    if (inflateInit2(&m_pState->z, 16 + MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
}

CGzipInStream::~CGzipInStream() { inflateEnd(&m_pState->z); }

std::size_t CGzipInStream::Read(void* buffer, std::size_t count)
{
    z_stream& z = m_pState->z;
    auto* out = static_cast<Bytef*>(buffer);
    z.next_out = out;
    // zlib counts in uInt, so one call yields at most 1 GiB and a larger request comes back short.
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
    while (z.avail_out > 0 && !m_bEnd) {
        if (z.avail_in == 0 && !m_bInputEnd) {
            const std::size_t got = m_ar.Read(m_input.data(), m_input.size());
            m_bInputEnd = got == 0;
            z.next_in = m_input.data();
            z.avail_in = static_cast<uInt>(got);
        }
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            // Another member may follow; anything else after the data ends them.
            if (z.avail_in == 0 && !m_bInputEnd) {
                const std::size_t got = m_ar.Read(m_input.data(), m_input.size());
                m_bInputEnd = got == 0;
                z.next_in = m_input.data();
                z.avail_in = static_cast<uInt>(got);
            }
            // With no input left the size is 0, so IsGzip fails and the data end here.
            // inflateReset leaves next_in and avail_in alone, so a further member goes on from the
            // same buffer.
            if (IsGzip(z.next_in, z.avail_in))
                inflateReset(&z);
            else
                m_bEnd = true;
        } else if (rc == Z_MEM_ERROR) {
            throw std::bad_alloc();
        } else if (rc == Z_BUF_ERROR) {
            // inflate could make no progress: while the archive may have more, the next round
            // fetches it.
            if (m_bInputEnd)
                throw CPatternError(m_strName, 0, "the gzip data end too early (the file is cut off)");
        } else if (rc != Z_OK) {
            throw CPatternError(
                m_strName, 0, std::string("damaged gzip data (") + (z.msg ? z.msg : "inflate failed") + ")");
        }
    }
    return static_cast<std::size_t>(z.next_out - out);
}

void CGzipInStream::Write(const void*, std::size_t) { throw std::logic_error("CGzipInStream is read only"); }
