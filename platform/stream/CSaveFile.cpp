#include "CSaveFile.h"

#include "CFileException.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Whether a whole string is a decimal number; its value in value.
bool ParseNumber(std::string_view text, long& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The links in a /proc/PID/fd folder (/dev/fd and /proc/self/fd lead there) are no ordinary
// links: opening one reaches the descriptor's file even when its name is gone, and renaming over
// what it shows would replace the file behind a redirection. Returns the pid, or -1 when path is
// not in such a folder; the descriptor's number in fd.
long DescriptorFolderPid(const std::string& path, long& fd)
{
    const auto slash = path.find_last_of('/');
    if (!ParseNumber(slash == std::string::npos ? path : path.substr(slash + 1), fd))
        return -1;
    char* real = ::realpath(DirectoryOf(path).c_str(), nullptr);
    if (!real)
        return -1;
    const std::string folder(real);
    std::free(real);
    // /proc/PID/fd or /proc/PID/task/TID/fd
    if (!folder.starts_with("/proc/") || !folder.ends_with("/fd"))
        return -1;
    const std::string_view middle = std::string_view(folder).substr(6, folder.size() - 9);
    const auto task = middle.find("/task/");
    long pid = 0;
    long tid = 0;
    if (task == std::string_view::npos)
        return ParseNumber(middle, pid) ? pid : -1;
    if (!ParseNumber(middle.substr(0, task), pid) || !ParseNumber(middle.substr(task + 6), tid))
        return -1;
    return pid;
}

// Where a target leads: the path at the end of its chain of links (which need not exist yet),
// or a descriptor folder's entry.
struct Destination {
    std::string path;
    long pid = -1; // a descriptor folder's process, or -1
    long fd = -1;
};

Destination Follow(const std::string& target)
{
    Destination d { target };
    for (int hops = 0;; ++hops) {
        struct stat st;
        const bool exists = ::lstat(d.path.c_str(), &st) == 0;
        if (exists && !S_ISLNK(st.st_mode))
            return d;
        d.pid = DescriptorFolderPid(d.path, d.fd);
        if (!exists) {
            // A descriptor that is not open is no place for a new file.
            if (d.pid >= 0)
                throw CFileException::FromErrno("write", target, EBADF);
            return d;
        }
        if (d.pid >= 0)
            return d;
        if (hops == 40)
            throw CFileException::FromErrno("write", target, ELOOP);
        std::string text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(d.path.c_str(), text.data(), text.size());
        if (n < 0)
            throw CFileException::FromErrno("write", target, errno);
        text.resize(static_cast<std::size_t>(n));
        d.path = text.starts_with('/') ? text : DirectoryOf(d.path) + "/" + text;
    }
}

// The temporaries of the saves in progress, for a signal handler to remove. A slot is free (0),
// being filled (1) or holds a path (2).
struct TemporarySlot {
    std::atomic<int> state { 0 };
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kSlots = 32;
TemporarySlot g_temporaries[kSlots];

int TakeSlot()
{
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (g_temporaries[i].state.compare_exchange_strong(expected, 1))
            return i;
    }
    return -1; // more saves at once than slots: that one is not removed on a signal
}

void PublishTemporary(int slot, const std::string& path)
{
    if (slot < 0)
        return;
    TemporarySlot& s = g_temporaries[slot];
    s.state.store(1);
    if (path.size() >= sizeof s.path)
        return;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.state.store(2);
}

void ReleaseSlot(int slot)
{
    if (slot >= 0)
        g_temporaries[slot].state.store(0);
}

extern "C" void RemoveTemporariesAndDie(int signal)
{
    CSaveFile::RemoveTemporaries();
    // SA_RESETHAND has put back the default action and SA_NODEFER leaves the signal unblocked,
    // so this ends the program the way the signal would have.
    ::raise(signal);
}

} // namespace

int CSaveFile::OwnDescriptor(const std::string& path)
{
    try {
        const Destination d = Follow(path);
        return d.pid == ::getpid() ? static_cast<int>(d.fd) : -1;
    } catch (const CFileException&) {
        return -1;
    }
}

void CSaveFile::RemoveTemporaries() noexcept
{
    for (TemporarySlot& s : g_temporaries)
        if (s.state.load() == 2)
            ::unlink(s.path);
}

void CSaveFile::RemoveTemporariesOnSignals()
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction old { };
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action { };
        action.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
}

CSaveFile::CSaveFile(const std::string& target)
    : m_strTarget(target)
{
    if (target.empty())
        throw CFileException("write", "\"\"", "no file name given");
    const Destination destination = Follow(target);
    m_strResolved = destination.path;
    if (destination.pid >= 0) {
        // Through the descriptor itself when it is this process's: its offset and append mode
        // are kept, as a shell's redirection expects. Another process's is opened to append.
        int fd = -1;
        if (destination.pid == ::getpid()) {
            const int flags = ::fcntl(static_cast<int>(destination.fd), F_GETFL);
            if (flags < 0)
                throw CFileException::FromErrno("write", target, errno);
            if ((flags & O_ACCMODE) == O_RDONLY)
                throw CFileException("write", target, "it is not open for writing");
            fd = ::fcntl(static_cast<int>(destination.fd), F_DUPFD_CLOEXEC, 0);
        } else {
            do {
                fd = ::open(m_strResolved.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
        }
        if (fd < 0)
            throw CFileException::FromErrno("write", target, errno);
        m_bDirect = true;
        m_file.Attach(fd, target);
        return;
    }
    struct stat st;
    const bool exists = ::stat(m_strResolved.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw CFileException("write", target, "it is a folder");
    // A device or a pipe (/dev/null, a FIFO) can't be replaced by renaming; it is written as it is.
    if (exists && !S_ISREG(st.st_mode)) {
        m_bDirect = true;
        m_file.Open(m_strResolved, CFile::modeWrite);
        m_file.m_strPath = target;
        return;
    }

    // A file the user may not write stays protected, as writing it in place would find.
    if (exists && ::access(m_strResolved.c_str(), W_OK) != 0)
        throw CFileException::FromErrno("write", target, errno);

    const auto slash = m_strResolved.find_last_of('/');
    // The temporary's name must fit the file system's limit too, however long the target's is.
    const std::string base
        = (slash == std::string::npos ? m_strResolved : m_strResolved.substr(slash + 1)).substr(0, 200);
    const std::string prefix
        = slash == std::string::npos ? std::string() : m_strResolved.substr(0, slash + 1);
    // A signal handler removes the temporary by this name, whatever the working folder is then.
    std::string absolutePrefix = prefix;
    if (!prefix.starts_with('/')) {
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd) {
            absolutePrefix = std::string(cwd) + "/" + prefix;
            std::free(cwd);
        }
    }
    m_nSlot = TakeSlot();
    std::random_device seed;
    std::mt19937_64 gen(seed());
    int fd = -1;
    try {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                static_cast<unsigned long long>(gen() & 0xffffffffffffULL));
            m_strTemp = prefix + "." + base + suffix;
            // Known before it exists, so that no moment has a temporary no handler knows of.
            PublishTemporary(m_nSlot, absolutePrefix + "." + base + suffix);
            fd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST && errno != EINTR)
                throw CFileException::FromErrno("write", target, errno);
        }
        if (fd < 0)
            throw CFileException("write", target, "no temporary file could be made beside it");
    } catch (...) {
        ReleaseSlot(m_nSlot);
        m_nSlot = -1;
        throw;
    }
    // The new file keeps the permissions of the one it replaces.
    if (::stat(m_strResolved.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    m_file.Attach(fd, target);
}

CSaveFile::~CSaveFile() { Discard(); }

std::size_t CSaveFile::Read(void*, std::size_t)
{
    throw CFileException("read", m_strTarget, "it is open for writing");
}

void CSaveFile::Write(const void* buffer, std::size_t count)
{
    if (m_bDone)
        throw CFileException(
            "write", m_strTarget, m_bCommitted ? "it is already saved" : "an earlier write failed");
    try {
        m_file.Write(buffer, count);
    } catch (...) {
        Discard();
        throw;
    }
}

void CSaveFile::Commit()
{
    if (m_bDone)
        throw CFileException(
            "write", m_strTarget, m_bCommitted ? "it is already saved" : "an earlier write failed");
    try {
        if (!m_bDirect)
            m_file.Sync();
        m_file.Close();
    } catch (...) {
        Discard();
        throw;
    }
    if (m_bDirect) {
        m_bDone = true;
        m_bCommitted = true;
        return;
    }
    if (::rename(m_strTemp.c_str(), m_strResolved.c_str()) != 0) {
        const int error = errno;
        Discard();
        throw CFileException::FromErrno("replace", m_strTarget, error);
    }
    ReleaseSlot(m_nSlot);
    m_nSlot = -1;
    m_bDone = true;
    m_bCommitted = true;
    // Make the rename itself durable; a failure here leaves a complete file, so it is not reported.
    const int dir = ::open(DirectoryOf(m_strResolved).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void CSaveFile::Discard()
{
    if (m_bDone)
        return;
    m_bDone = true;
    if (m_file.IsOpen()) {
        try {
            m_file.Close();
        } catch (...) {
        }
    }
    if (!m_bDirect)
        ::unlink(m_strTemp.c_str());
    ReleaseSlot(m_nSlot);
    m_nSlot = -1;
}
