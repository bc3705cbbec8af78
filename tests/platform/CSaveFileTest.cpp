/*
 * Checks that a save is all or nothing: bytes go to a temporary, Commit puts them in the target's
 * place, and an object destroyed without Commit leaves the old file and no temporary. Tests
 * typically save to a path in the fixture's folder, then compare the contents and the exact folder
 * listing. Pipes and open descriptors can't be replaced by a rename, so they are written in place.
 * A target that is refused gives a CFileException naming the path the caller passed, not the
 * temporary.
 */
#include "CSaveFile.h"
#include "CFileException.h"
#include "ChildPipes.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CSaveFileTest : public TempFolderTest {
protected:
    // The folder holds exactly these names: no temporary file is left behind.
    void ExpectEntries(const std::set<std::string>& names) const { EXPECT_EQ(Entries(), names); }
};

// A newly made temporary would not have mode 0640 by itself, so the old file's permissions must be
// carried over to the file that replaces it.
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
    // 255 bytes is the longest name common Linux file systems take, so a temporary named by adding
    // a suffix to the target's name would fail with ENAMETOOLONG.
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
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with EFBIG instead, whose text is checked below.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: an unprivileged process can't raise a hard limit again, so
    // the restore would fail.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        CSaveFile file(target);
        // Ten blocks make 640 bytes: the first 64 fit under 100, the second block crosses it. With
        // Commit in the try too, the error may come from a write or a later flush.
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

// A rename needs write permission on the folder, not on the file, so it would replace a 0444 file
// without complaint. The constructor has to check the file itself.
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
    // Renaming over the given path would turn link.tsl into a plain file and leave real.tsl old,
    // so the link has to be followed first.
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
    // Opening a pipe for writing waits for a reader, so the reading needs its own thread or the
    // save would block for good.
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

// Links that lead nowhere yet: the file they name is made, and every link stays a link.
struct DanglingCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // (link, text) made in this order
    std::string target; // given to CSaveFile
    std::string made; // the file that gets the bytes
};

void PrintTo(const DanglingCase& c, std::ostream* os) { *os << c.name; }

class CSaveFileDanglingTest : public CSaveFileTest, public ::testing::WithParamInterface<DanglingCase> { };

TEST_P(CSaveFileDanglingTest, MakesTheFileTheLinkNames)
{
    const DanglingCase& c = GetParam();
    fs::create_directory(m_dir / "sub");
    for (const auto& [link, text] : c.links)
        fs::create_symlink(text, m_dir / link);
    {
        CSaveFile file(Path(c.target.c_str()));
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(ReadText(Path(c.made.c_str())), "new");
    // Comparing the link text as well as the type shows that no link was remade with a resolved
    // path.
    for (const auto& [link, text] : c.links) {
        EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
        EXPECT_EQ(fs::read_symlink(m_dir / link), text) << link;
    }
    for (const auto& e : fs::recursive_directory_iterator(m_dir))
        EXPECT_NE(e.path().extension(), ".tmp") << "temporary left: " << e.path();
}

// In Chain, a leads to sub/b, and the text c.tsl of that link counts from sub, so the bytes land
// in sub/c.tsl and not in c.tsl at the top.
INSTANTIATE_TEST_SUITE_P(Links, CSaveFileDanglingTest,
    ::testing::Values(DanglingCase { "Plain", { { "dl", "dest.tsl" } }, "dl", "dest.tsl" },
        // A relative link text counts from the link's folder, not from the working folder.
        DanglingCase { "InAFolder", { { "sub/dl", "dest.tsl" } }, "sub/dl", "sub/dest.tsl" },
        DanglingCase { "UpAndOver", { { "sub/dl", "../dest.tsl" } }, "sub/dl", "dest.tsl" },
        DanglingCase { "Chain", { { "a", "sub/b" }, { "sub/b", "c.tsl" } }, "a", "sub/c.tsl" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CSaveFileTest, LinkLoopIsReported)
{
    // The two links lead to each other and never to a file, so following them needs a bound. The
    // expected text is that of ELOOP.
    fs::create_symlink("b", m_dir / "a");
    fs::create_symlink("a", m_dir / "b");
    try {
        CSaveFile file(Path("a"));
        FAIL() << "saved through a loop of links";
    } catch (const CFileException& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + Path("a") + ": Too many levels of symbolic links");
    }
    ExpectEntries({ "a", "b" });
}

// A path that names one of this process's descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
// is written through that descriptor: a file opened for appending keeps what it held, and the
// bytes go where the descriptor's offset is, as they would with a plain write.
class CSaveFileDescriptorTest : public CSaveFileTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(CSaveFileDescriptorTest, WritesThroughTheDescriptor)
{
    const std::string log = Path("log");
    WriteText(log, "prev\n");
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string target = GetParam() + std::to_string(fd);
    if (std::string(GetParam()) == "link") {
        fs::create_symlink("/dev/fd/" + std::to_string(fd), m_dir / "out");
        target = Path("out");
    }
    // The second save can find the descriptor only if the first left it open for the caller, and
    // the log must show both texts in order.
    for (const char* text : { "one\n", "two\n" }) {
        CSaveFile file(target);
        file.Write(text, 4);
        file.Commit();
    }
    ::close(fd);
    EXPECT_EQ(ReadText(log), "prev\none\ntwo\n");
    std::set<std::string> names { "log" };
    if (std::string(GetParam()) == "link")
        names.insert("out");
    ExpectEntries(names);
}

INSTANTIATE_TEST_SUITE_P(Paths, CSaveFileDescriptorTest,
    ::testing::Values("/dev/fd/", "/proc/self/fd/", "link"), [](const auto& info) {
        // Test names can't hold slashes, so the cases are named by index instead of by their
        // paths.
        return std::string(info.index == 0 ? "DevFd" : info.index == 1 ? "ProcSelfFd" : "LinkToDevFd");
    });

// Another process's descriptor can't be shared; its file is appended to, never replaced.
TEST_F(CSaveFileTest, AppendsToAnotherProcessDescriptor)
{
    const std::string log = Path("log");
    WriteText(log, "prev\n");
    testsupport::ChildPipes pipes;
    const pid_t child = pipes.Fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10); // gone even when the test fails before it lets go
        // Opened without O_APPEND, this descriptor stands at offset 0, where a write would
        // overwrite the old line. The text expected at the end proves that the save appended.
        const int fd = ::open(log.c_str(), O_WRONLY);
        char number = static_cast<char>(fd);
        (void)!::write(pipes.ReadyWriteEnd(), &number, 1);
        (void)!::read(pipes.DoneReadEnd(), &number, 1);
        ::_exit(0);
    }
    char number = 0;
    // Blocks until the child has tried to open its file. The child then waits on the other pipe,
    // which keeps its /proc entry there during the save.
    ASSERT_EQ(::read(pipes.ReadyReadEnd(), &number, 1), 1);
    ASSERT_GE(number, 0);
    {
        CSaveFile file("/proc/" + std::to_string(child) + "/fd/" + std::to_string(number));
        file.Write("new\n", 4);
        file.Commit();
    }
    pipes.LetGo();
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(ReadText(log), "prev\nnew\n");
    ExpectEntries({ "log" });
}

TEST_F(CSaveFileTest, DescriptorOpenForReadingIsRefused)
{
    const std::string input = Path("input");
    WriteText(input, "keep");
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string target = "/dev/fd/" + std::to_string(fd);
    try {
        CSaveFile file(target);
        file.Write("x", 1);
        file.Commit();
        // ADD_FAILURE doesn't return from the test as FAIL does, so the descriptor is still closed
        // and the file still checked.
        ADD_FAILURE() << "wrote to a descriptor open for reading";
    } catch (const CFileException& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + target + ": it is not open for writing");
    }
    ::close(fd);
    EXPECT_EQ(ReadText(input), "keep");
    ExpectEntries({ "input" });
}

// The process's own id counts like self, and a link is followed before the path is judged. Any
// other path gives -1, since 0 is a descriptor too.
TEST_F(CSaveFileTest, NamesTheProcessDescriptors)
{
    EXPECT_EQ(CSaveFile::OwnDescriptor("/dev/stdout"), 1);
    EXPECT_EQ(CSaveFile::OwnDescriptor("/dev/stderr"), 2);
    EXPECT_EQ(CSaveFile::OwnDescriptor("/dev/fd/1"), 1);
    EXPECT_EQ(CSaveFile::OwnDescriptor("/proc/self/fd/2"), 2);
    EXPECT_EQ(CSaveFile::OwnDescriptor("/proc/" + std::to_string(::getpid()) + "/fd/0"), 0);
    EXPECT_EQ(CSaveFile::OwnDescriptor("/dev/null"), -1);
    EXPECT_EQ(CSaveFile::OwnDescriptor(Path("doc.tsl")), -1);
    fs::create_symlink("/dev/stdout", m_dir / "out");
    EXPECT_EQ(CSaveFile::OwnDescriptor(Path("out")), 1);
}

// A signal that ends the program during a save takes the temporaries with it; the program still
// ends by that signal. A signal the caller ignores (nohup) stays ignored and the save completes.
class CSaveFileSignalTest : public CSaveFileTest, public ::testing::WithParamInterface<int> { };

TEST_P(CSaveFileSignalTest, InterruptedSaveLeavesNoTemporary)
{
    const int signal = GetParam();
    WriteText(Path("a.tsl"), "old a");
    // The order matters: the killed round expects the old a.tsl and no b.tsl, while the ignored
    // round replaces one and makes the other.
    for (const bool ignored : { false, true }) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set before RemoveTemporariesOnSignals, so that the call meets a signal already
            // ignored, as in a program started under nohup.
            if (ignored)
                std::signal(signal, SIG_IGN);
            CSaveFile::RemoveTemporariesOnSignals();
            // Two saves are open when the signal comes, so the cleanup must cover both temporaries
            // and not just the latest.
            CSaveFile a(Path("a.tsl"));
            CSaveFile b(Path("b.tsl"));
            a.Write("new a", 5);
            b.Write("new b", 5);
            ::raise(signal);
            // Reached only if the signal did not end the child. The _exit below then skips the
            // test's teardown, which belongs to the parent.
            a.Commit();
            b.Commit();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(ReadText(Path("a.tsl")), "new a");
            ExpectEntries({ "a.tsl", "b.tsl" });
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(ReadText(Path("a.tsl")), "old a");
            ExpectEntries({ "a.tsl" });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, CSaveFileSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
    [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
