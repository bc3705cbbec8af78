#include "CSaveFile.h"
#include "CFileException.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir())
            / ("savefile-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    static void WriteText(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The folder holds exactly these names: no temporary file is left behind.
    void ExpectEntries(std::set<std::string> names) const
    {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(m_dir))
            found.insert(e.path().filename().string());
        EXPECT_EQ(found, names);
    }

    fs::path m_dir;
};

TEST_F(CSaveFileTest, CommitReplacesAndKeepsPermissions)
{
    const std::string target = Path("doc.tsl");
    WriteText(target, "old contents");
    ::chmod(target.c_str(), 0640);
    {
        CSaveFile file(target);
        file.Write("new", 3);
        EXPECT_EQ(ReadText(target), "old contents") << "the target is untouched until Commit";
        file.Commit();
    }
    EXPECT_EQ(ReadText(target), "new");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ExpectEntries({ "doc.tsl" });
}

TEST_F(CSaveFileTest, CreatesANewFile)
{
    const std::string target = Path("new.tsl");
    CSaveFile file(target);
    file.Write("x", 1);
    file.Commit();
    EXPECT_EQ(ReadText(target), "x");
    ExpectEntries({ "new.tsl" });
}

TEST_F(CSaveFileTest, LongestFileNameStillGetsATemporary)
{
    const std::string name(255, 'n');
    CSaveFile file(Path(name.c_str()));
    file.Write("x", 1);
    file.Commit();
    ExpectEntries({ name });
}

TEST_F(CSaveFileTest, WithoutCommitTheOldFileStays)
{
    const std::string target = Path("doc.tsl");
    WriteText(target, "old contents");
    {
        CSaveFile file(target);
        file.Write("partial", 7);
    }
    EXPECT_EQ(ReadText(target), "old contents");
    ExpectEntries({ "doc.tsl" });
}

// A file size limit makes the disk "full" after a few bytes, as a real full disk would.
TEST_F(CSaveFileTest, FailingWriteKeepsTheOldFile)
{
    const std::string target = Path("doc.tsl");
    WriteText(target, "old contents");
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        CSaveFile file(target);
        const std::string block(64, 'b');
        for (int i = 0; i < 10; ++i)
            file.Write(block.data(), block.size());
        file.Commit();
    } catch (const CFileException& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "cannot write " + target + ": File too large");
    EXPECT_EQ(ReadText(target), "old contents");
    ExpectEntries({ "doc.tsl" });
}

TEST_F(CSaveFileTest, ReadOnlyFileIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every file";
    const std::string target = Path("locked.tsl");
    WriteText(target, "old");
    ::chmod(target.c_str(), 0444);
    try {
        CSaveFile file(target);
        FAIL() << "replaced a read-only file";
    } catch (const CFileException& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + target + ": Permission denied");
    }
    EXPECT_EQ(ReadText(target), "old");
    ExpectEntries({ "locked.tsl" });
}

TEST_F(CSaveFileTest, MissingFolderIsReported)
{
    const std::string target = Path("no-such-folder/doc.tsl");
    try {
        CSaveFile file(target);
        FAIL() << "made a file in a missing folder";
    } catch (const CFileException& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + target + ": No such file or directory");
    }
    ExpectEntries({});
}

TEST_F(CSaveFileTest, AFolderIsNotReplaced)
{
    fs::create_directory(m_dir / "sub");
    EXPECT_THROW(CSaveFile(Path("sub")), CFileException);
    EXPECT_TRUE(fs::is_directory(m_dir / "sub"));
}

TEST_F(CSaveFileTest, ReplacesThroughALink)
{
    const std::string real = Path("real.tsl");
    const std::string link = Path("link.tsl");
    WriteText(real, "old");
    fs::create_symlink("real.tsl", link);
    CSaveFile file(link);
    file.Write("new", 3);
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadText(real), "new");
    ExpectEntries({ "real.tsl", "link.tsl" });
}

// A pipe can't be renamed over: it is written in place and stays a pipe.
TEST_F(CSaveFileTest, WritesIntoAPipe)
{
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadText(fifo); });
    {
        CSaveFile file(fifo);
        file.Write("through", 7);
        file.Commit();
    }
    reader.join();
    EXPECT_EQ(received, "through");
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ExpectEntries({ "pipe" });
}

} // namespace
