// What a save shows to others and leaves behind: a temporary no other user can open, nothing
// left when the saving process is killed, the replaced file's owner and group kept (setuid and
// setgid only with them), and the temporary of a path near PATH_MAX still removed on SIGTERM.
// The tests of other users run as root, in children that drop to `nobody`, and are skipped
// otherwise.
#include "CFileException.h"
#include "CSaveFile.h"
#include "ChildPipes.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct User {
    uid_t uid;
    gid_t gid;
};

// `nobody`, when this process may become it.
bool Nobody(User& user)
{
    const passwd* pw = ::getpwnam("nobody");
    if (::geteuid() != 0 || !pw)
        return false;
    user = { pw->pw_uid, pw->pw_gid };
    return true;
}

// Inside a child: becomes the user for good.
void Become(const User& user)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
        ::_exit(126);
}

// A folder every user may enter and write (the checkout's may be closed to others), removed with
// what it holds.
class SharedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tessarel-save-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_dir = name;
        ::chmod(name, 0777);
    }
    void TearDown() override
    {
        CSaveFile::UseNamedTemporaries(false);
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    std::set<std::string> Entries() const
    {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(m_dir))
            found.insert(e.path().filename().string());
        return found;
    }
    static void WriteMode(const std::string& path, const std::string& text, mode_t mode)
    {
        testsupport::WriteFileBytes(path, text);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    static struct stat Stat(const std::string& path)
    {
        struct stat st { };
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st;
    }

    std::string m_dir;
};

int Wait(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// While a save is in progress, the other user finds nothing in the folder but the target to
// open: the temporary has no name, or mode 0600 from its first moment, whatever the target's.
TEST_F(SharedFolderTest, AnotherUserCannotOpenTheTemporary)
{
    User nobody {};
    if (!Nobody(nobody))
        GTEST_SKIP() << "needs root and a user nobody";
    const std::string target = Path("private.tsl");
    const std::vector<char> bytes(1 << 16, 'x');
    for (const bool named : { false, true }) {
        for (const mode_t mode : { 0600, 0644 }) {
            SCOPED_TRACE(
                std::string(named ? "named" : "unnamed") + " temporary, target mode " + std::to_string(mode));
            WriteMode(target, "old", mode);
            CSaveFile::UseNamedTemporaries(named);
            CSaveFile file(target);
            file.Write(bytes.data(), bytes.size());
            EXPECT_EQ(file.TempPath().empty(), !named);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Become(nobody);
                int opened = 0;
                for (const auto& e : fs::directory_iterator(m_dir)) {
                    const int fd = ::open(e.path().c_str(), O_RDONLY);
                    if (fd >= 0 && e.path().filename() != "private.tsl")
                        ++opened;
                    if (fd >= 0)
                        ::close(fd);
                }
                ::_exit(opened);
            }
            const int status = Wait(child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "files opened: " << status;
            file.Commit();
            const struct stat st = Stat(target);
            EXPECT_EQ(st.st_mode & 07777, mode) << "the target's mode once complete";
        }
    }
}

// A user watching the folder opens every file the moment it appears, over many saves of a
// private document: not one of them is opened.
TEST_F(SharedFolderTest, AWatchingUserOpensNoTemporary)
{
    User nobody {};
    if (!Nobody(nobody))
        GTEST_SKIP() << "needs root and a user nobody";
    const std::string target = Path("private.tsl");
    for (const bool named : { false, true }) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        WriteMode(target, "old", 0600);
        testsupport::ChildPipes pipes;
        const pid_t child = pipes.Fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Become(nobody);
            const int watch = ::inotify_init1(IN_NONBLOCK);
            if (watch < 0 || ::inotify_add_watch(watch, m_dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
                ::_exit(125);
            const int folder = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
            char c = 'r';
            if (::write(pipes.ReadyWriteEnd(), &c, 1) != 1)
                ::_exit(125);
            int opened = 0;
            pollfd fds[2] = { { watch, POLLIN, 0 }, { pipes.DoneReadEnd(), POLLIN, 0 } };
            alignas(inotify_event) char events[4096];
            for (;;) {
                if (::poll(fds, 2, -1) < 0)
                    continue;
                const ssize_t n = ::read(watch, events, sizeof events);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && std::strcmp(event->name, "private.tsl") != 0) {
                        const int fd = ::openat(folder, event->name, O_RDONLY);
                        if (fd >= 0) {
                            ++opened;
                            ::close(fd);
                        }
                    }
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
                if (n <= 0 && (fds[1].revents & (POLLIN | POLLHUP)))
                    ::_exit(opened > 0 ? 1 : 0);
            }
        }
        char c = 0;
        ASSERT_EQ(::read(pipes.ReadyReadEnd(), &c, 1), 1);
        CSaveFile::UseNamedTemporaries(named);
        for (int i = 0; i < 100; ++i) {
            CSaveFile file(target);
            file.Write("secret\n", 7);
            file.Commit();
        }
        pipes.LetGo();
        const int status = Wait(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a temporary was opened: " << status;
    }
}

// A child saving a large file, killed outright in the middle of it.
void KillDuringSave(const std::string& target, bool named)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSaveFile::UseNamedTemporaries(named);
        CSaveFile file(target);
        const std::vector<char> block(1 << 20, 'A');
        for (int i = 0;; ++i) {
            file.Write(block.data(), block.size());
            if (i == 16) {
                char c = 'w';
                if (::write(ready[1], &c, 1) != 1)
                    ::_exit(1);
            }
            if (i > 64)
                ::pause();
        }
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    const int status = Wait(child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ::close(ready[0]);
    ::close(ready[1]);
}

// SIGKILL in the middle of a 16 MB save: where the file system has unnamed files nothing at all
// is left; a named temporary left so is removed by the next save to the same target, while the
// temporary of a save still in progress stays.
TEST_F(SharedFolderTest, KilledSaveLeavesNoTemporary)
{
    const std::string target = Path("big.tsl");
    testsupport::WriteFileBytes(target, "old");
    KillDuringSave(target, false);
    EXPECT_EQ(Entries(), std::set<std::string> { "big.tsl" });
    EXPECT_EQ(testsupport::ReadFileBytes(target), "old");

    // A save in progress in another process, waiting to be told to end.
    int go[2];
    int ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        CSaveFile::UseNamedTemporaries(true);
        CSaveFile file(target);
        file.Write("live", 4);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1)
            ::_exit(1);
        file.Commit();
        ::_exit(0);
    }
    // A failed assertion must not leave it waiting.
    struct EndOnExit {
        pid_t pid;
        ~EndOnExit()
        {
            if (::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } endOnExit { live };
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    KillDuringSave(target, true);
    ASSERT_EQ(Entries().size(), 3u) << "the killed save leaves its named temporary";
    {
        CSaveFile file(target);
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(Entries().size(), 2u) << "the killed save's temporary is removed, the live one's stays";
    EXPECT_EQ(testsupport::ReadFileBytes(target), "new");
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    const int status = Wait(live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Entries(), std::set<std::string> { "big.tsl" });
    EXPECT_EQ(testsupport::ReadFileBytes(target), "live");
    for (const int fd : { go[0], go[1], ready[0], ready[1] })
        ::close(fd);
}

// Who saves over whose file, and what the saved file then is.
struct OwnerCase {
    const char* name;
    bool savedByNobody; // else by root
    bool ownedByNobody; // else by root, in nobody's group
    mode_t mode;
    mode_t expectedMode;
    bool keepsOwner;
};

class OwnerTest : public SharedFolderTest, public ::testing::WithParamInterface<OwnerCase> { };

TEST_P(OwnerTest, KeepsOwnerAndGroupAndDropsSetuidWithThem)
{
    const OwnerCase& c = GetParam();
    User nobody {};
    if (!Nobody(nobody))
        GTEST_SKIP() << "needs root and a user nobody";
    const std::string target = Path("doc.tsl");
    WriteMode(target, "old", c.mode);
    const uid_t owner = c.ownedByNobody ? nobody.uid : 0;
    ASSERT_EQ(::chown(target.c_str(), owner, nobody.gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0); // chown drops setuid
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (c.savedByNobody)
            Become(nobody);
        try {
            CSaveFile file(target);
            file.Write("new", 3);
            file.Commit();
        } catch (const CFileException&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    const int status = Wait(child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testsupport::ReadFileBytes(target), "new");
    const struct stat st = Stat(target);
    EXPECT_EQ(st.st_uid, c.keepsOwner ? owner : (c.savedByNobody ? nobody.uid : 0));
    EXPECT_EQ(st.st_gid, nobody.gid);
    EXPECT_EQ(st.st_mode & 07777, c.expectedMode);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnerTest,
    ::testing::Values(OwnerCase { "RootKeepsAPrivateFileItsOwners", false, true, 0600, 0600, true },
        OwnerCase { "RootKeepsASetuidFileItsOwners", false, true, 04755, 04755, true },
        OwnerCase { "RootKeepsASetgidFileItsGroups", false, true, 02755, 02755, true },
        OwnerCase { "AnotherOwnerTakesNoSetuidOrSetgid", true, false, 06775, 0775, false },
        OwnerCase { "AnotherOwnerKeepsTheGroup", true, false, 0664, 0664, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Removes a folder tree by descriptors, however long its paths.
void RemoveTree(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
        DIR* dir = ::fdopendir(fd);
        while (const dirent* e = dir ? ::readdir(dir) : nullptr) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            if (e->d_type == DT_DIR)
                RemoveTree(fd, e->d_name);
            else
                ::unlinkat(fd, e->d_name, 0);
        }
        if (dir)
            ::closedir(dir);
        else
            ::close(fd);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// SIGTERM during a save whose temporary's absolute name is longer than PATH_MAX: the handler
// still removes it, and the old file stays.
TEST_F(SharedFolderTest, SignalRemovesTheTemporaryOfAVeryLongPath)
{
    const std::string component(200, 'd');
    // The target's absolute name a little short of PATH_MAX, its temporary's past it.
    const std::size_t depth = (PATH_MAX - 50 - m_dir.size()) / (component.size() + 1);
    const std::size_t deepest = m_dir.size() + depth * (component.size() + 1);
    const std::string name(PATH_MAX - 11 - deepest, 'n');
    int folder = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const int top = folder;
    for (std::size_t i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(folder, component.c_str(), 0755), 0);
        const int next = ::openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        if (folder != top)
            ::close(folder);
        folder = next;
    }
    const int old = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(old, "old", 3), 3);
    ::close(old);
    const auto entries = [&] {
        std::set<std::string> found;
        DIR* dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY));
        while (const dirent* e = dir ? ::readdir(dir) : nullptr)
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                found.insert(e->d_name);
        if (dir)
            ::closedir(dir);
        return found;
    };
    for (const bool named : { true, false }) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::fchdir(folder) != 0)
                ::_exit(126);
            char* cwd = ::getcwd(nullptr, 0);
            if (!cwd || std::strlen(cwd) + 1 + name.size() >= PATH_MAX
                || std::strlen(cwd) + 1 + name.size() + 18 < PATH_MAX)
                ::_exit(125); // not the length that shows the fault
            CSaveFile::UseNamedTemporaries(named);
            CSaveFile::RemoveTemporariesOnSignals();
            CSaveFile file(name);
            file.Write("new", 3);
            ::raise(SIGTERM);
            ::_exit(0);
        }
        const int status = Wait(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(entries(), std::set<std::string> { name });
    }
    ::close(folder);
    RemoveTree(top, component.c_str());
    ::close(top);
}

} // namespace
