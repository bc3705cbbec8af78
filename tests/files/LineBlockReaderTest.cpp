// The reading thread's blocks against the bytes of the stream: whole lines, in order, nothing
// lost or read twice at the hand-over from block to block, and what the caller leaves given back
// to the archive.
#include "LineBlockReader.h"
#include "CArchive.h"
#include "CFileException.h"
#include "CMemoryStream.h"
#include "FailingStream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Lines of 0 to 40 characters (some a block long or longer), ended by LF, CR LF or nothing at
// the end.
std::string RandomText(std::mt19937& rng, std::size_t blockBytes)
{
    std::string text;
    for (int lines = static_cast<int>(rng() % 30); lines > 0; --lines) {
        const std::size_t length = rng() % 25 == 0 ? blockBytes - 2 + rng() % 4 : rng() % 41;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(rng() % 9 == 0 ? '\r' : 'A' + rng() % 5);
        text += rng() % 3 == 0 ? "\r\n" : "\n";
    }
    if (rng() % 2 == 0)
        text += "E5";
    return text;
}

// What is left in the archive.
std::string Rest(CArchive& ar)
{
    std::string rest;
    char bytes[100];
    for (std::size_t n; (n = ar.Read(bytes, sizeof bytes)) > 0;)
        rest.append(bytes, n);
    return rest;
}

// Takes blocks until the end or, when stopEarly, a random one, leaves a random share of the last
// and gives the rest back.
TEST(LineBlockReader, BlocksAreTheStreamsWholeLinesAndTheRestGoesBack)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        const std::size_t blockBytes = 8 + rng() % 60;
        const std::string text = RandomText(rng, blockBytes);
        const bool stopEarly = rng() % 2 == 0;
        CMemoryStream stream(text);
        CArchive ar(&stream, CArchive::load, 16 + static_cast<int>(rng() % 50));
        // Bytes taken by the archive before the reader starts come first all the same.
        const std::size_t skipped = std::min<std::size_t>(text.size(), rng() % 3);
        for (std::size_t i = 0; i < skipped; ++i)
            ar.ReadByte();
        std::size_t taken = skipped;
        std::size_t used = 0;
        {
            LineBlockReader reader(ar, blockBytes, 16);
            for (;;) {
                const LineBlockReader::Block block = reader.Next();
                const std::string got(block.text, block.size);
                ASSERT_EQ(got, text.substr(taken, block.size)) << "round " << round;
                if (block.size == 0) {
                    // Only a line longer than a block, or the end, stops the blocks.
                    const std::size_t lf = text.find('\n', taken);
                    ASSERT_TRUE(lf == std::string::npos || lf - taken >= blockBytes) << "round " << round;
                    used = 0;
                    break;
                }
                ASSERT_EQ(got.back(), '\n');
                if (stopEarly && rng() % 3 == 0) {
                    used = rng() % (block.size + 1);
                    break;
                }
                taken += block.size;
            }
            reader.Finish(used);
        }
        ASSERT_EQ(Rest(ar), text.substr(taken + used)) << "round " << round;
    }
}

TEST(LineBlockReader, ReadErrorComesAfterTheBlocksBeforeIt)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "A" + std::to_string(i) + "B\n";
    FailingStream stream(text + "C1"); // the error cuts a line
    CArchive ar(&stream, CArchive::load);
    LineBlockReader reader(ar, 64, 16);
    std::string got;
    try {
        for (;;) {
            const LineBlockReader::Block block = reader.Next();
            got.append(block.text, block.size);
            ASSERT_NE(block.size, 0u) << "the error must come, not the end";
        }
    } catch (const CFileException& e) {
        EXPECT_STREQ(e.what(), "cannot read disk: Input/output error");
    }
    EXPECT_EQ(got, text.substr(0, got.size()));
    EXPECT_GE(got.size(), text.size() - 64) << "every block before the failing one";
}

} // namespace
