// Input that never ends: NUL bytes (/dev/zero), endless empty lines (`yes ''`), an endless
// picture. A document read ends with an error that names the input; a picture import copies no
// more than can change the picture and says that input was left unread. A stream here gives up
// with an error after far more bytes than a read should take, so a fault fails the test instead
// of hanging it.
#include "CArchive.h"
#include "CCellGrid.h"
#include "CFileException.h"
#include "CMemoryStream.h"
#include "ChildProcess.h"
#include "DocumentFile.h"
#include "TextPicture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A prefix, then a pattern repeated for ever.
class EndlessStream : public CByteStream {
public:
    EndlessStream(std::string prefix, std::string pattern, std::size_t giveUp)
        : m_strPrefix(std::move(prefix))
        , m_strPattern(std::move(pattern))
        , m_nGiveUp(giveUp)
    {
    }
    std::size_t Read(void* buffer, std::size_t count) override
    {
        if (m_nRead > m_nGiveUp)
            throw std::runtime_error("read on past " + std::to_string(m_nGiveUp >> 20) + " MiB");
        char* out = static_cast<char*>(buffer);
        for (std::size_t i = 0; i < count; ++i, ++m_nRead) {
            out[i] = m_nRead < m_strPrefix.size()
                ? m_strPrefix[m_nRead]
                : m_strPattern[(m_nRead - m_strPrefix.size()) % m_strPattern.size()];
        }
        return count;
    }
    void Write(const void*, std::size_t) override { throw std::logic_error("read only"); }
    std::string Name() const override { return "the endless input"; }
    std::size_t BytesRead() const { return m_nRead; }

private:
    std::string m_strPrefix;
    std::string m_strPattern;
    std::size_t m_nGiveUp;
    std::size_t m_nRead = 0;
};

const char kHeader[] = "Tessarel(Ver.4)\n";

struct EndlessDocument {
    const char* name;
    std::string prefix;
    std::string pattern;
};

const EndlessDocument kDocuments[] = {
    { "NulBytes", "", std::string(1, '\0') },
    { "EmptyLines", "", "\n" },
    { "EmptyCrLfLines", "", "\r\n" },
    { "NulBytesAfterTheHeader", std::string(kHeader) + "20 20\nPLAIN\n000100000\n001100000\n0\nB5\n",
        std::string(1, '\0') },
    // Read in blocks on threads of their own, from 65536 cells on.
    { "EmptyLinesOfABigGrid", std::string(kHeader) + "3000 3000\nTORUS\n000100000\n001100000\n0\nB5\n",
        "\n" },
    { "NulLinesOfABigGrid", std::string(kHeader) + "3000 3000\nTORUS\n000100000\n001100000\n0\n",
        std::string(7, '\0') + "\n" },
};

class EndlessDocumentTest : public ::testing::TestWithParam<EndlessDocument> { };

TEST_P(EndlessDocumentTest, ReadEndsWithAnErrorNamingTheInput)
{
    const EndlessDocument& d = GetParam();
    EndlessStream in(d.prefix, d.pattern, 512 * kMiB);
    CArchive ar(&in, CArchive::load);
    CCellGrid grid;
    try {
        ReadGrid(ar, grid);
        FAIL() << "an endless document was read to an end";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.Path(), "the endless input");
        EXPECT_NE(std::string(e.what()).find("empty lines"), std::string::npos) << e.what();
    }
    EXPECT_LT(in.BytesRead(), 256 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EndlessDocumentTest, ::testing::ValuesIn(kDocuments),
    [](const auto& info) { return std::string(info.param.name); });

// Many empty lines that do end are still a document: the cells after them are read.
TEST(EndlessDocument, EmptyLinesThatEndAreRead)
{
    for (const bool big : { false, true }) {
        std::string text
            = std::string(kHeader) + (big ? "3000 3000" : "20 20") + "\nPLAIN\n000100000\n001100000\n0\n";
        text += std::string(50000, '\n') + "A5B\n" + std::string(50000, '\n') + "C";
        CMemoryStream in(text);
        CArchive ar(&in, CArchive::load);
        CCellGrid grid;
        ReadGrid(ar, grid);
        EXPECT_EQ(grid.GetCell(5, 0), Newborn) << big;
        EXPECT_EQ(grid.GetCell(6, 0), Survivor) << big;
    }
}

struct EndlessPicture {
    const char* name;
    std::string pattern;
    int lr;
    int tb;
    std::int32_t width; // the grid it makes
    std::int32_t height;
};

const EndlessPicture kPictures[] = {
    { "NulBytes", std::string(1, '\0'), 0, 0, 32000, 16 },
    { "EmptyLines", "\n", 0, 0, 16, 32000 },
    { "EmptyLinesNegativeMargin", "\n", 0, -100, 16, 32000 },
    { "Rows", "O.O\n", 2, 3, 16, 32000 },
    { "OneEndlessRow", "O", 0, 0, 32000, 16 },
    { "OneEndlessRowNegativeMargin", "O.", -50, 0, 32000, 16 },
};

class EndlessPictureTest : public ::testing::TestWithParam<EndlessPicture> { };

TEST_P(EndlessPictureTest, ImportStopsWhereNothingMoreCanChangeThePicture)
{
    const EndlessPicture& p = GetParam();
    EndlessStream in("", p.pattern, 512 * kMiB);
    CCellGrid grid;
    EXPECT_FALSE(ImportPictureStream(in, "the endless input", grid, p.lr, p.tb, "O")) << "left unread";
    // What is copied is what is read: the temporary copy holds no more than this.
    EXPECT_LT(in.BytesRead(), 4 * kMiB);
    EXPECT_EQ(grid.m_width, p.width);
    EXPECT_EQ(grid.m_height, p.height);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EndlessPictureTest, ::testing::ValuesIn(kPictures),
    [](const auto& info) { return std::string(info.param.name); });

// A stream that ends right at the last line that counts was read whole, and so says nothing.
TEST(EndlessPicture, StreamEndingAtTheLimitIsComplete)
{
    std::string text;
    for (int i = 0; i < CCellGrid::kMaxSize; ++i)
        text += "O.O\n";
    CMemoryStream in(text);
    CCellGrid grid;
    EXPECT_TRUE(ImportPictureStream(in, "the input", grid, 0, 0, "O"));
    EXPECT_EQ(grid.m_height, CCellGrid::kMaxSize);
    EXPECT_EQ(grid.GetCell(2, CCellGrid::kMaxSize - 1), Newborn);
}

#ifdef TESSAREL_CLI_PATH

struct CliCase {
    const char* name;
    const char* command; // run by sh, the tool as $0
    int status;
    const char* message;
};

// `timeout` ends a tool that would read for ever, with status 124.
const CliCase kCliCases[] = {
    // Content of no format is refused at its first bytes; a name ending in .tsl is read as a
    // document, tolerantly, and so meets the bound on empty lines.
    { "NulBytes", "timeout 30 \"$0\" /dev/zero -o /dev/null", 1, "tessarel-cli: /dev/zero: not a pattern file" },
    { "EmptyLines", "yes '' | timeout 30 \"$0\" - -o /dev/null", 1,
        "tessarel-cli: standard input: not a pattern file" },
    { "DocumentOfNulBytes",
        "d=$(mktemp -d) && ln -s /dev/zero \"$d/zero.tsl\" && timeout 30 \"$0\" \"$d/zero.tsl\" -o /dev/null; "
        "s=$?; rm -r \"$d\"; exit $s",
        1, "tessarel-cli: cannot read " },
    { "DocumentOfEmptyLines",
        "d=$(mktemp -d) && mkfifo \"$d/lines.tsl\" && { yes '' >\"$d/lines.tsl\" 2>/dev/null & } && "
        "timeout 30 \"$0\" \"$d/lines.tsl\" -o /dev/null; s=$?; kill %1 2>/dev/null; rm -r \"$d\"; exit $s",
        1, "tessarel-cli: cannot read " },
    { "PictureOfNulBytes", "timeout 30 \"$0\" --import 0,0 /dev/zero -o /dev/null", 0,
        "tessarel-cli: warning: the import of /dev/zero stopped where no more of it could change the "
        "picture; the rest was left unread" },
    { "PictureFromAPipe", "yes 'O.O' | timeout 30 \"$0\" --import 0,0 - -o /dev/null", 0,
        "tessarel-cli: warning: the import of standard input stopped" },
};

class EndlessCliTest : public ::testing::TestWithParam<CliCase> { };

TEST_P(EndlessCliTest, EndsAndSaysWhy)
{
    const CliCase& c = GetParam();
    const auto run = reliability::RunProgram({ "sh", "-c", c.command, TESSAREL_CLI_PATH });
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, EndlessCliTest, ::testing::ValuesIn(kCliCases),
    [](const auto& info) { return std::string(info.param.name); });

#endif

} // namespace
