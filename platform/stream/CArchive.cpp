/*
 * Puts one buffer between callers and a byte stream. When loading, Fill and Refill bring bytes
 * into m_buffer; those still to be handed out lie from m_nPos up to m_nEnd, and a byte in
 * m_nUnread comes before them. When storing, m_nPos is the fill level instead and m_nEnd plays no
 * part. m_bEof stays set once the stream has returned zero bytes, but bytes given back after that
 * can still be read.
 */
#include "CArchive.h"

#include <algorithm>
#include <cstring>

// Sizes below 16, negative ones included, become 16. An empty buffer would make Fill ask for zero
// bytes and take the answer for the end of the stream.
CArchive::CArchive(CByteStream* stream, Mode mode, int bufferSize)
    : m_pStream(stream)
    , m_mode(mode)
    , m_buffer(static_cast<std::size_t>(std::max(bufferSize, 16)))
    , m_nBufferSize(m_buffer.size())
{
}

CArchive::~CArchive() = default;

void CArchive::Shrink()
{
    const std::size_t held = m_nEnd - m_nPos;
    // With a normal size of 4096, a buffer grown to 5000 goes back only once 4096 or fewer bytes
    // are unread.
    if (m_buffer.size() <= m_nBufferSize || held > m_nBufferSize)
        return;
    std::vector<char> buffer(m_nBufferSize);
    std::memcpy(buffer.data(), m_buffer.data() + m_nPos, held);
    m_buffer.swap(buffer);
    m_nPos = 0;
    m_nEnd = held;
}

// Overwrites whatever the buffer holds, so callers come here only when m_nPos has reached m_nEnd.
bool CArchive::Fill()
{
    if (m_bEof)
        return false;
    Shrink();
    m_nPos = 0;
    m_nEnd = m_pStream->Read(m_buffer.data(), m_buffer.size());
    if (m_nEnd == 0) {
        m_bEof = true;
        return false;
    }
    return true;
}

int CArchive::ReadByte()
{
    if (m_nUnread >= 0) {
        const int c = m_nUnread;
        m_nUnread = -1;
        return c;
    }
    if (m_nPos >= m_nEnd && !Fill())
        return -1;
    // Without the cast a byte of 0xFF could come back as -1 and pass for the end.
    return static_cast<unsigned char>(m_buffer[m_nPos++]);
}

int CArchive::PeekByte()
{
    if (m_nUnread >= 0)
        return m_nUnread;
    if (m_nPos >= m_nEnd && !Fill())
        return -1;
    return static_cast<unsigned char>(m_buffer[m_nPos]);
}

char* CArchive::ReadString(char* buf, int max)
{
    if (max < 1)
        max = 1; // a segment always takes at least one byte, so reading moves on
    buf[0] = '\0';
    if (PeekByte() < 0)
        return nullptr;
    int n = 0;
    for (;;) {
        const int c = PeekByte();
        if (c < 0)
            break;
        if (c == '\n') {
            ReadByte();
            break;
        }
        if (c == '\r') {
            ReadByte();
            if (PeekByte() == '\n') {
                ReadByte();
                break;
            }
            // A lone carriage return is data; when the segment is full it starts the next one.
            if (n == max) {
                // The carriage return had to be taken to see what follows it, and that look may
                // have refilled the buffer, so stepping m_nPos back would not reliably restore it.
                m_nUnread = '\r';
                break;
            }
            buf[n++] = '\r';
            continue;
        }
        // Tested after the line ends, so a line of exactly max characters still takes its line
        // feed. With max 3, "abcd" and a line feed give "abc", then "d".
        if (n == max)
            break;
        buf[n++] = static_cast<char>(c);
        ReadByte();
    }
    buf[n] = '\0';
    return buf;
}

void CArchive::Refill(std::size_t want)
{
    char* data = m_buffer.data();
    std::size_t end = m_nEnd - m_nPos;
    std::memmove(data, data + m_nPos, end);
    m_nPos = 0;
    m_nEnd = end;
    // Each pass searches just what the last read added, as the caller has searched the older
    // bytes. The buffer must hold at least want bytes; otherwise a full one would lead to a read
    // of zero bytes and a false end.
    while (!m_bEof && m_nEnd < want && !std::memchr(data + end, '\n', m_nEnd - end)) {
        end = m_nEnd;
        const std::size_t n = m_pStream->Read(data + m_nEnd, m_buffer.size() - m_nEnd);
        if (n == 0)
            m_bEof = true;
        m_nEnd += n;
    }
}

const char* CArchive::ReadStringInPlace(char* buf, int max, std::size_t& length)
{
    if (max < 1)
        max = 1;
    // Before the buffer's size decides whether a line can lie in it.
    Shrink();
    // max characters, then a carriage return and the line feed
    const std::size_t want = static_cast<std::size_t>(max) + 2;
    // A byte in m_nUnread lies outside the buffer, so its line can't be returned in place.
    if (m_nUnread < 0 && m_buffer.size() >= want) {
        if (m_nEnd - m_nPos < want && !std::memchr(m_buffer.data() + m_nPos, '\n', m_nEnd - m_nPos))
            Refill(want);
        char* start = m_buffer.data() + m_nPos;
        const std::size_t available = m_nEnd - m_nPos;
        if (const void* lf = std::memchr(start, '\n', std::min(available, want))) {
            const auto i = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            const std::size_t n = i > 0 && start[i - 1] == '\r' ? i - 1 : i;
            // With max 80, "ab" plus carriage return and line feed gives i = 3 and n = 2, and
            // m_nPos moves on by 4. A line of 81 characters gives n = 81 and is left untouched for
            // ReadString to split.
            if (n <= static_cast<std::size_t>(max)) {
                start[n] = '\0'; // over the line end, which is taken anyway
                m_nPos += i + 1;
                length = std::strlen(start);
                return start;
            }
        }
    }
    // A segment of a longer line, the last line without a line feed, or the end.
    char* line = ReadString(buf, max);
    length = line ? std::strlen(line) : 0;
    return line;
}

void CArchive::WriteString(const char* text) { Write(text, std::strlen(text)); }

void CArchive::WriteString(std::string_view text) { Write(text.data(), text.size()); }

std::size_t CArchive::Read(void* buffer, std::size_t count)
{
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    if (count > 0 && m_nUnread >= 0) {
        out[done++] = static_cast<char>(m_nUnread);
        m_nUnread = -1;
    }
    while (done < count) {
        if (m_nPos >= m_nEnd && count - done >= m_buffer.size()) {
            if (m_bEof)
                break;
            const std::size_t n = m_pStream->Read(out + done, count - done);
            if (n == 0) {
                m_bEof = true;
                break;
            }
            done += n;
            continue;
        }
        if (m_nPos >= m_nEnd && !Fill())
            break;
        const std::size_t n = std::min(count - done, m_nEnd - m_nPos);
        std::memcpy(out + done, m_buffer.data() + m_nPos, n);
        m_nPos += n;
        done += n;
    }
    return done;
}

void CArchive::Unread(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    // The byte ReadString gave back comes after the ones given back now.
    if (m_nUnread >= 0) {
        // There is no room in front, so the byte goes in through the merging path below. m_nUnread
        // is cleared first, or the nested call would end up here again.
        if (m_nPos == 0) {
            const char c = static_cast<char>(m_nUnread);
            m_nUnread = -1;
            Unread(&c, 1);
        } else {
            m_buffer[--m_nPos] = static_cast<char>(m_nUnread);
            m_nUnread = -1;
        }
    }
    if (m_nPos >= count) {
        m_nPos -= count;
    } else {
        // Leaves count bytes free at the front for the final copy. Giving back 3 bytes at m_nPos 1
        // with 10 unread ends with m_nPos 0 and m_nEnd 13.
        const std::size_t held = m_nEnd - m_nPos;
        std::vector<char> merged(std::max(m_buffer.size(), count + held));
        std::memcpy(merged.data() + count, m_buffer.data() + m_nPos, held);
        m_buffer.swap(merged);
        m_nPos = 0;
        m_nEnd = count + held;
    }
    std::memcpy(m_buffer.data() + m_nPos, buffer, count);
}

void CArchive::Write(const void* buffer, std::size_t count)
{
    const char* in = static_cast<const char*>(buffer);
    while (count > 0) {
        // A full buffer goes out when the next byte needs room, so a write that just fills it
        // stays buffered until more is written or Flush runs.
        if (m_nPos == m_buffer.size()) {
            m_pStream->Write(m_buffer.data(), m_nPos);
            m_nPos = 0;
        }
        const std::size_t n = std::min(count, m_buffer.size() - m_nPos);
        std::memcpy(m_buffer.data() + m_nPos, in, n);
        m_nPos += n;
        in += n;
        count -= n;
    }
}

void CArchive::Flush()
{
    // When loading, m_nPos counts bytes already read, and writing them out would send input back
    // to the stream.
    if (!IsStoring())
        return;
    if (m_nPos > 0) {
        m_pStream->Write(m_buffer.data(), m_nPos);
        m_nPos = 0;
    }
    m_pStream->Flush();
}

void CArchive::Close()
{
    if (m_bClosed)
        return;
    // Set before Flush, so that a second Close after a failed one does not write again.
    m_bClosed = true;
    Flush();
}
