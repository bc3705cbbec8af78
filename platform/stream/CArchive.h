// A buffered archive that loads from or stores to a byte stream (the stream is not owned).
//
// ReadString(buf, max) reads the next line into buf without its line end and NUL-terminates it:
// a line feed ends a line, a carriage return right before a line feed is dropped (a lone one is
// data), a line of more than max characters comes back in segments of max characters, one per
// call, and a line of exactly max characters is still one line. At the end of the stream, when
// no byte is left, it returns nullptr; a last line without a line feed is returned as a line.
// WriteString writes the bytes of a text unchanged, adding and translating nothing.
//
// Close() writes out what is buffered (storing) and must be called for the bytes to reach the
// stream; destruction without Close() drops them, so an archive abandoned by an exception never
// half-completes a file. Stream failures propagate as thrown by the stream.
#pragma once

#include "CByteStream.h"

#include <cstddef>
#include <string_view>
#include <vector>

class CArchive {
public:
    enum Mode { load = 1, store = 0 };
    static constexpr int kDefaultBufferSize = 4096;

    CArchive(CByteStream* stream, Mode mode, int bufferSize = kDefaultBufferSize);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // See the header comment. max is the number of characters, buf holds max + 1 bytes.
    char* ReadString(char* buf, int max);
    // Reads the same line or segment as ReadString(buf, max) would, but where the whole line
    // lies in the archive's buffer it is NUL-terminated there and returned in place, valid until
    // the next read from the archive; otherwise it is copied into buf (max + 1 bytes). length is
    // the number of characters before the first NUL. nullptr at the end of the stream.
    const char* ReadStringInPlace(char* buf, int max, std::size_t& length);
    void WriteString(const char* text);
    void WriteString(std::string_view text);

    // Up to count bytes; returns the number read, 0 at the end. Reads of at least the buffer's
    // size go from the stream straight into buffer once the buffered bytes are taken.
    std::size_t Read(void* buffer, std::size_t count);
    // Gives back bytes taken from the archive (loading): the next reads return them first, then
    // what the archive held before. For a reader that takes more than it uses.
    void Unread(const void* buffer, std::size_t count);
    void Write(const void* buffer, std::size_t count);
    // The next byte, or -1 at the end.
    int ReadByte();
    // The next byte without taking it, or -1 at the end.
    int PeekByte();

    // Storing: hands the buffer to the stream and flushes the stream.
    void Flush();
    void Close();

    CByteStream* GetStream() const { return m_pStream; }

private:
    bool Fill();
    // Moves the unread bytes to the front and reads on until want bytes or a line feed are
    // there, or the stream ends.
    void Refill(std::size_t want);
    // Unread may grow the buffer past its size; once what it holds fits again, it goes back to
    // its size, so that reading ahead and giving back over and over keeps it bounded.
    void Shrink();

    CByteStream* m_pStream;
    Mode m_mode;
    std::vector<char> m_buffer;
    std::size_t m_nBufferSize; // the size it was made with
    std::size_t m_nPos = 0; // next byte to read / write
    std::size_t m_nEnd = 0; // loading: bytes valid in the buffer
    int m_nUnread = -1; // loading: a byte given back by ReadString, or -1
    bool m_bEof = false;
    bool m_bClosed = false;
};
