/*
 * Checks plain file access on real files in the test's temporary folder: written bytes come back,
 * modeCreate empties an existing file, and failures throw a CFileException holding the path and
 * the system's reason.
 */
#include "CFile.h"
#include "CFileException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(CFile, WritesAndReadsBack)
{
    const fs::path path = fs::path(::testing::TempDir()) / "cfile-roundtrip.bin";
    {
        CFile out(path.string(), CFile::modeCreate | CFile::modeWrite);
        out.Write("hello\n", 6);
        out.Close();
    }
    {
        CFile again(path.string(), CFile::modeCreate | CFile::modeWrite); // truncates
        again.Write("hi", 2);
    }
    CFile in(path.string(), CFile::modeRead);
    char buf[16];
    // The buffer is larger than the file, so the first read stops at 2 bytes and the next gives 0.
    EXPECT_EQ(in.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "hi");
    EXPECT_EQ(in.Read(buf, sizeof buf), 0u);
    fs::remove(path);
}

TEST(CFile, FailuresNameThePathAndTheReason)
{
    const std::string missing = ::testing::TempDir() + "/no-such-folder/x.tsl";
    try {
        CFile file(missing, CFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.Path(), missing);
        EXPECT_EQ(std::string(e.what()), "cannot open " + missing + ": No such file or directory");
    }
    // Linux opens a folder for reading and fails only the read, so both calls are in the try.
    try {
        CFile folder(::testing::TempDir(), CFile::modeRead);
        char buf[4];
        folder.Read(buf, sizeof buf);
        FAIL() << "read a folder";
    } catch (const CFileException& e) {
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos) << e.what();
    }
}

} // namespace
