#include "CArchive.h"
#include "CMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Every line ReadString gives, until it returns null.
std::vector<std::string> ReadLines(const std::string& bytes, int max, int bufferSize)
{
    CMemoryStream stream(bytes);
    CArchive ar(&stream, CArchive::load, bufferSize);
    std::vector<char> buf(static_cast<std::size_t>(max) + 1, 'x');
    std::vector<std::string> lines;
    while (char* line = ar.ReadString(buf.data(), max)) {
        EXPECT_EQ(line, buf.data());
        lines.emplace_back(line, std::strlen(line));
        if (lines.size() > 10000)
            break;
    }
    EXPECT_EQ(buf[0], '\0') << "the buffer is terminated at the end too";
    return lines;
}

// A stream that hands out at most `chunk` bytes a call, as a pipe may.
class TrickleStream : public CByteStream {
public:
    TrickleStream(std::string data, std::size_t chunk)
        : m_data(std::move(data))
        , m_chunk(chunk)
    {
    }
    std::size_t Read(void* buffer, std::size_t count) override
    {
        const std::size_t n = std::min({ count, m_chunk, m_data.size() - m_pos });
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    void Write(const void*, std::size_t) override { }

private:
    std::string m_data;
    std::size_t m_chunk;
    std::size_t m_pos = 0;
};

// The same through ReadStringInPlace, or through both in turn when `mixed`; what is read in
// place must lie in the archive's buffer or in buf and be terminated at `length`.
std::vector<std::string> ReadLinesInPlace(CByteStream& stream, int max, int bufferSize, bool mixed)
{
    CArchive ar(&stream, CArchive::load, bufferSize);
    std::vector<char> buf(static_cast<std::size_t>(max) + 1, 'x');
    std::vector<std::string> lines;
    for (;;) {
        if (mixed && lines.size() % 2 == 1) {
            char* line = ar.ReadString(buf.data(), max);
            if (!line)
                break;
            lines.emplace_back(line, std::strlen(line));
        } else {
            std::size_t length = 99;
            const char* line = ar.ReadStringInPlace(buf.data(), max, length);
            if (!line) {
                EXPECT_EQ(length, 0u);
                break;
            }
            EXPECT_EQ(line[length], '\0');
            EXPECT_EQ(length, std::strlen(line));
            lines.emplace_back(line, length);
        }
        if (lines.size() > 10000)
            break;
    }
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    int max;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReadStringTest : public ::testing::TestWithParam<std::tuple<LineCase, int>> { };

TEST_P(ReadStringTest, SplitsLinesAsTheReadersNeed)
{
    const auto& [c, bufferSize] = GetParam();
    EXPECT_EQ(ReadLines(c.bytes, c.max, bufferSize), c.lines);
}

TEST_P(ReadStringTest, InPlaceReadsTheSameLines)
{
    const auto& [c, bufferSize] = GetParam();
    // ReadString's lines up to their first NUL, as the in-place reader reports them.
    std::vector<std::string> expected = c.lines;
    for (auto& line : expected)
        line.resize(std::strlen(line.c_str()));
    for (const bool mixed : { false, true }) {
        CMemoryStream stream(c.bytes);
        EXPECT_EQ(ReadLinesInPlace(stream, c.max, bufferSize, mixed), expected) << "mixed " << mixed;
        TrickleStream trickle(c.bytes, 5);
        EXPECT_EQ(ReadLinesInPlace(trickle, c.max, bufferSize, mixed), expected)
            << "trickled, mixed " << mixed;
    }
}

using namespace std::string_literals;

const LineCase kLineCases[] = {
    { "Empty", "", 1023, {} },
    { "LastLineWithoutFeed", "ab\ncd", 1023, { "ab", "cd" } },
    { "FinalFeedMakesNoEmptyLine", "ab\n", 1023, { "ab" } },
    { "EmptyLines", "\n\nx\n\n", 1023, { "", "", "x", "" } },
    { "CrLf", "ab\r\ncd\r\n", 1023, { "ab", "cd" } },
    { "LoneCrIsData", "a\rb\nc\r", 1023, { "a\rb", "c\r" } },
    { "CrCrLf", "a\r\r\n", 1023, { "a\r" } },
    { "NulDoesNotEndTheLine", "a\0b\nc"s, 1023, { "a", "c" } },
    { "Segments", "abcdefg\nh", 3, { "abc", "def", "g", "h" } },
    { "ExactlyMaxIsOneLine", "abc\ndef", 3, { "abc", "def" } },
    { "ExactlyMaxThenCrLf", "abc\r\nd", 3, { "abc", "d" } },
    { "LoneCrStartsNextSegment", "abc\rd\n", 3, { "abc", "\rd" } },
    { "CrFillsSegment", "ab\rcd\n", 3, { "ab\r", "cd" } },
    { "LongLine", std::string(2100, 'A') + "\nB", 1023,
        { std::string(1023, 'A'), std::string(1023, 'A'), std::string(54, 'A'), "B" } },
    { "LongLineEndingAtSegment", std::string(2046, 'A') + "\r\nB", 1023,
        { std::string(1023, 'A'), std::string(1023, 'A'), "B" } },
};

// Tiny buffers put every line end and carriage return across a refill.
INSTANTIATE_TEST_SUITE_P(Cases, ReadStringTest,
    ::testing::Combine(::testing::ValuesIn(kLineCases), ::testing::Values(16, 17, 1025, 4096)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_buf" + std::to_string(std::get<1>(info.param));
    });

// Texts of line ends, carriage returns and NULs between short and long stretches of letters, at
// limits and buffer sizes around the in-place reader's edges: it reads what ReadString reads.
TEST(CArchiveLoad, InPlaceMatchesReadStringOnRandomText)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int pieces = static_cast<int>(rng() % 40);
        for (int i = 0; i < pieces; ++i) {
            switch (rng() % 6) {
            case 0:
                text += '\n';
                break;
            case 1:
                text += '\r';
                break;
            case 2:
                text += "\r\n";
                break;
            case 3:
                text += '\0';
                break;
            case 4:
                text += std::string(rng() % 8, 'a');
                break;
            default:
                text += std::string(rng() % 70, 'b');
                break;
            }
        }
        const int max = static_cast<int>(1 + rng() % 40);
        const int bufferSize = static_cast<int>(16 + rng() % 60);
        std::vector<std::string> expected = ReadLines(text, max, bufferSize);
        for (auto& line : expected)
            line.resize(std::strlen(line.c_str()));
        for (const bool mixed : { false, true }) {
            CMemoryStream stream(text);
            ASSERT_EQ(ReadLinesInPlace(stream, max, bufferSize, mixed), expected)
                << "round " << round << " max " << max << " buffer " << bufferSize << " mixed " << mixed;
            TrickleStream trickle(text, 1 + rng() % 9);
            ASSERT_EQ(ReadLinesInPlace(trickle, max, bufferSize, mixed), expected)
                << "round " << round << " trickled, max " << max << " buffer " << bufferSize;
        }
    }
}

TEST(CArchiveStore, WritesBytesUnchangedOnlyOnClose)
{
    CMemoryStream stream;
    const std::string text = "a\nb\r\n"s + '\0' + std::string(10000, 'z');
    {
        CArchive ar(&stream, CArchive::store, 64);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_FALSE(ar.IsLoading());
        ar.WriteString("x\ny");
        ar.WriteString(std::string_view(text));
        ar.Write("\xff", 1);
        ar.Close();
    }
    EXPECT_EQ(stream.Data(), "x\ny" + text + "\xff");
}

TEST(CArchiveStore, AbandonedArchiveWritesNothingMore)
{
    CMemoryStream stream;
    {
        CArchive ar(&stream, CArchive::store, 4096);
        ar.WriteString("half a file");
    }
    EXPECT_EQ(stream.Data(), "");
}

TEST(CArchiveLoad, ByteReadsMixWithLineReads)
{
    CMemoryStream stream("ab\ncdef");
    CArchive ar(&stream, CArchive::load, 16);
    char line[8];
    EXPECT_EQ(ar.ReadByte(), 'a');
    EXPECT_EQ(ar.PeekByte(), 'b');
    ASSERT_NE(ar.ReadString(line, 7), nullptr);
    EXPECT_STREQ(line, "b");
    char bytes[8] = {};
    EXPECT_EQ(ar.Read(bytes, 8), 4u);
    EXPECT_STREQ(bytes, "cdef");
    EXPECT_EQ(ar.Read(bytes, 8), 0u);
    EXPECT_EQ(ar.ReadByte(), -1);
    EXPECT_EQ(ar.ReadString(line, 7), nullptr);
}

// Bytes taken with Read (big reads go past the buffer, straight from the stream) and given back
// with Unread come again, in order, before the rest; lines read after that are the stream's.
TEST(CArchiveLoad, GivenBackBytesComeFirst)
{
    std::mt19937 rng(4);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = static_cast<int>(rng() % 600); i > 0; --i)
            text += "ab\r\n"[rng() % 4];
        const int bufferSize = 16 + static_cast<int>(rng() % 40);
        CMemoryStream stream(text);
        CArchive ar(&stream, CArchive::load, bufferSize);
        std::size_t pos = 0;
        std::vector<char> bytes(400);
        for (int step = static_cast<int>(rng() % 12); step > 0; --step) {
            const std::size_t want = rng() % 2 ? rng() % 20 : rng() % 400;
            const std::size_t got = ar.Read(bytes.data(), want);
            ASSERT_EQ(std::string(bytes.data(), got), text.substr(pos, want)) << "round " << round;
            pos += got;
            const std::size_t back = rng() % (got + 1);
            ar.Unread(bytes.data() + got - back, back);
            pos -= back;
        }
        CMemoryStream restStream(text.substr(pos));
        std::vector<std::string> expected;
        {
            CArchive rest(&restStream, CArchive::load, bufferSize);
            char line[8];
            while (rest.ReadString(line, 7))
                expected.emplace_back(line);
        }
        std::vector<std::string> lines;
        char line[8];
        while (ar.ReadString(line, 7))
            lines.emplace_back(line);
        ASSERT_EQ(lines, expected) << "round " << round;
    }
}

// A carriage return that ReadString kept for the next segment comes after the given-back bytes.
TEST(CArchiveLoad, UnreadGoesBeforeTheKeptCarriageReturn)
{
    CMemoryStream stream("abc\rd\n");
    CArchive ar(&stream, CArchive::load, 16);
    char line[4];
    ASSERT_NE(ar.ReadString(line, 3), nullptr);
    EXPECT_STREQ(line, "abc");
    ar.Unread("xy", 2);
    char bytes[8] = {};
    EXPECT_EQ(ar.Read(bytes, 8), 5u);
    EXPECT_STREQ(bytes, "xy\rd\n");
}

// A reader that reads ahead in big blocks, gives most of them back and reads on line by line,
// over and over (the document reader around lines too long for its blocks): the buffer that
// held the given-back bytes goes back to its size once they are taken, so the archive never
// asks the stream for more than its buffer or the caller's request, however long the stream,
// and lines come whole whether or not they fit the buffer at its size.
TEST(CArchiveLoad, GivenBackBytesDoNotGrowTheBuffer)
{
    class LargestRead : public CMemoryStream {
    public:
        using CMemoryStream::CMemoryStream;
        std::size_t Read(void* buffer, std::size_t count) override
        {
            largest = std::max(largest, count);
            return CMemoryStream::Read(buffer, count);
        }
        std::size_t largest = 0;
    };
    struct Case {
        std::string line; // with its line feed
        int max;
        std::size_t block; // two are read, all but the first line given back
        int lines; // read after that, the last one partly given back
    };
    for (const Case& c :
        { Case { "abcdefg\n", 7, 64, 8 }, Case { std::string(30, 'q') + "\n", 1023, 625, 40 } }) {
        std::string text;
        for (int i = 0; i < 3000; ++i)
            text += c.line;
        LargestRead stream(text);
        CArchive ar(&stream, CArchive::load, 16);
        std::size_t pos = 0;
        std::vector<char> bytes(2 * c.block);
        std::vector<char> buf(static_cast<std::size_t>(c.max) + 1);
        while (pos + 2 * c.block + 100 < text.size()) {
            const std::size_t got = ar.Read(bytes.data(), c.block);
            const std::size_t more = ar.Read(bytes.data() + got, c.block);
            ASSERT_EQ(std::string(bytes.data(), got + more), text.substr(pos, got + more));
            ar.Unread(bytes.data() + c.line.size(), got + more - c.line.size());
            pos += c.line.size();
            std::size_t length = 0;
            for (int i = 0; i < c.lines; ++i, pos += c.line.size()) {
                const char* read = ar.ReadStringInPlace(buf.data(), c.max, length);
                ASSERT_NE(read, nullptr) << "max " << c.max << " at " << pos;
                ASSERT_EQ(std::string(read) + "\n", c.line) << "max " << c.max << " at " << pos;
            }
        }
        EXPECT_LE(stream.largest, c.block) << "max " << c.max;
    }
}

} // namespace
