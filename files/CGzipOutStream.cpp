/*
 * Compresses in pieces: Write points zlib at the caller's bytes, and Deflate runs it and passes
 * what lands in m_output to the target. zlib may hold bytes back between writes, so Finish must
 * come last to flush them and add the trailer. The destructor only frees zlib's state and writes
 * nothing.
 */
#include "CGzipOutStream.h"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace {
constexpr std::size_t kOutput = std::size_t(1) << 16;
}

struct CGzipOutStream::State {
    z_stream z {};
    bool finished = false;
};

CGzipOutStream::CGzipOutStream(CByteStream& target, std::string name)
    : m_pState(std::make_unique<State>())
    , m_target(target)
    , m_strName(std::move(name))
    , m_output(kOutput)
{
    // Level 6 as gzip's default; 16 + MAX_WBITS writes the gzip header and check sum.
    if (deflateInit2(&m_pState->z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
}

CGzipOutStream::~CGzipOutStream() { deflateEnd(&m_pState->z); }

std::size_t CGzipOutStream::Read(void*, std::size_t)
{
    throw std::logic_error("CGzipOutStream is write only");
}

void CGzipOutStream::Deflate(int flush)
{
    z_stream& z = m_pState->z;
    for (;;) {
        z.next_out = m_output.data();
        z.avail_out = static_cast<uInt>(m_output.size());
        const int rc = deflate(&z, flush);
        // Z_BUF_ERROR passes: it only says that nothing was left to do, as when the round before
        // exactly filled m_output.
        if (rc == Z_STREAM_ERROR)
            throw std::runtime_error("cannot compress " + m_strName);
        const std::size_t made = m_output.size() - z.avail_out;
        if (made > 0)
            m_target.Write(m_output.data(), made);
        // A full buffer may mean that more output is pending, so without Z_FINISH the loop ends
        // only when room is left over.
        if (flush == Z_FINISH ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0)
            break;
    }
}

void CGzipOutStream::Write(const void* buffer, std::size_t count)
{
    z_stream& z = m_pState->z;
    const auto* bytes = static_cast<const Bytef*>(buffer);
    while (count > 0) {
        // avail_in is a uInt too: 2.5 GiB goes in three pieces.
        const std::size_t piece = std::min<std::size_t>(count, 1u << 30);
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(piece);
        Deflate(Z_NO_FLUSH);
        bytes += piece;
        count -= piece;
    }
}

void CGzipOutStream::Finish()
{
    if (m_pState->finished)
        return;
    z_stream& z = m_pState->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    Deflate(Z_FINISH);
    m_pState->finished = true;
}
