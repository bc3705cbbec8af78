#include "CArchive.h"
#include "CMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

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
    ::testing::Combine(::testing::ValuesIn(kLineCases), ::testing::Values(16, 17, 4096)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_buf" + std::to_string(std::get<1>(info.param));
    });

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

} // namespace
