#include "CSaveFile.h"

#include "CFileException.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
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

// The temporaries of the saves in progress, for a signal handler to remove: the folder's
// descriptor and the name in it, so that no path length can keep one from being recorded. A slot
// is free (0), being filled (1) or holds a temporary (2).
struct TemporarySlot {
    std::atomic<int> state { 0 };
    int folder = -1;
    char name[NAME_MAX + 1];
};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kSlots = 32;
TemporarySlot g_temporaries[kSlots];
std::atomic<bool> g_namedOnly { false };

int TakeSlot()
{
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (g_temporaries[i].state.compare_exchange_strong(expected, 1))
            return i;
    }
    return -1; // more saves at once than slots: that one is not removed on a signal
}

void PublishTemporary(int slot, int folder, const std::string& name)
{
    if (slot < 0)
        return;
    TemporarySlot& s = g_temporaries[slot];
    s.state.store(1);
    if (name.size() >= sizeof s.name)
        return;
    s.folder = folder;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.state.store(2);
}

void ReleaseSlot(int slot)
{
    if (slot >= 0)
        g_temporaries[slot].state.store(0);
}

// ".NAME." + 12 hex digits + ".tmp": the name of one of base's temporaries.
bool IsTemporaryOf(std::string_view name, const std::string& base)
{
    constexpr std::size_t kDigits = 12;
    if (name.size() != base.size() + 2 + kDigits + 4 || name[0] != '.' || name.substr(1, base.size()) != base
        || name[base.size() + 1] != '.' || !name.ends_with(".tmp"))
        return false;
    for (char c : name.substr(base.size() + 2, kDigits))
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Removes base's temporaries in the folder that no save holds the lock of: what a save ended by
// SIGKILL, a crash or a power cut left. One that can't be opened or locked stays.
void RemoveStaleTemporaries(int folder, const std::string& base)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, base))
            continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        // Still the file locked, under that name: a save that ended since has renamed it away.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

std::string TemporaryName(const std::string& base, std::mt19937_64& gen)
{
    char suffix[32];
    std::snprintf(
        suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(gen() & 0xffffffffffffULL));
    return "." + base + suffix;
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
            ::unlinkat(s.folder, s.name, 0);
}

void CSaveFile::UseNamedTemporaries(bool named) { g_namedOnly.store(named); }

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
    m_bReplaces = exists;
    if (exists) {
        m_nOwner = st.st_uid;
        m_nGroup = st.st_gid;
        m_nMode = st.st_mode & 07777;
    }

    const auto slash = m_strResolved.find_last_of('/');
    m_strName = slash == std::string::npos ? m_strResolved : m_strResolved.substr(slash + 1);
    // The temporary's name must fit the file system's limit too, however long the target's is.
    m_strBase = m_strName.substr(0, 200);
    const std::string folder = DirectoryOf(m_strResolved);
    // Everything goes through the folder's descriptor: the working folder may change during the
    // save, and a signal handler needs no path, however long.
    do {
        m_nFolder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (m_nFolder < 0 && errno == EINTR);
    // A folder that may be searched and written but not listed.
    if (m_nFolder < 0 && errno == EACCES)
        m_nFolder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nFolder < 0)
        throw CFileException::FromErrno("write", target, errno);

    try {
        RemoveStaleTemporaries(m_nFolder, m_strBase);
        // Private until complete; a new file is made as readable as it will end.
        const int mode = exists ? 0600 : 0666;
        int fd = -1;
        if (!g_namedOnly.load()) {
            do {
                fd = ::openat(m_nFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
                throw CFileException::FromErrno("write", target, errno);
            // An unnamed file gets its name through /proc when the process may not link it
            // directly; without /proc it is made named instead.
            if (fd >= 0 && ::geteuid() != 0 && ::access("/proc/self/fd", X_OK) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        if (fd >= 0) {
            m_file.Attach(fd, target);
            m_nLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (m_nLock < 0)
                throw CFileException::FromErrno("write", target, errno);
            ::flock(m_nLock, LOCK_EX);
        } else {
            OpenNamedTemporary(mode);
        }
    } catch (...) {
        CloseFolder(); // the file, a member, closes itself
        throw;
    }
}

void CSaveFile::OpenNamedTemporary(int mode)
{
    m_nSlot = TakeSlot();
    std::random_device seed;
    std::mt19937_64 gen(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(m_strBase, gen);
        // Known before it exists, so that no moment has a temporary no handler knows of.
        PublishTemporary(m_nSlot, m_nFolder, name);
        const int fd = ::openat(m_nFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            const int error = errno;
            ReleaseSlot(m_nSlot);
            m_nSlot = -1;
            throw CFileException::FromErrno("write", m_strTarget, error);
        }
        m_file.Attach(fd, m_strTarget);
        m_nLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat made;
        struct stat named;
        // Another save that found it before it was locked took it for a stale one: made again.
        const bool kept = m_nLock >= 0 && ::flock(m_nLock, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &made) == 0
            && ::fstatat(m_nFolder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && made.st_ino == named.st_ino && made.st_dev == named.st_dev;
        if (kept) {
            m_strTempName = name;
            m_strTemp = DirectoryOf(m_strResolved) + "/" + name;
            return;
        }
        if (m_nLock >= 0)
            ::close(m_nLock);
        m_nLock = -1;
        ::close(fd);
        m_file.m_hFile = -1;
    }
    ReleaseSlot(m_nSlot);
    m_nSlot = -1;
    throw CFileException("write", m_strTarget, "no temporary file could be made beside it");
}

// Gives the unnamed temporary a name beside the target, for the rename.
void CSaveFile::LinkTemporary()
{
    m_nSlot = TakeSlot();
    std::random_device seed;
    std::mt19937_64 gen(seed());
    const std::string self = "/proc/self/fd/" + std::to_string(m_file.Descriptor());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(m_strBase, gen);
        PublishTemporary(m_nSlot, m_nFolder, name);
        // Directly where the process may (it needs CAP_DAC_READ_SEARCH), else through /proc.
        int result = ::linkat(m_file.Descriptor(), "", m_nFolder, name.c_str(), AT_EMPTY_PATH);
        if (result != 0 && errno != EEXIST)
            result = ::linkat(AT_FDCWD, self.c_str(), m_nFolder, name.c_str(), AT_SYMLINK_FOLLOW);
        if (result == 0) {
            m_strTempName = name;
            m_strTemp = DirectoryOf(m_strResolved) + "/" + name;
            return;
        }
        if (errno != EEXIST)
            throw CFileException::FromErrno("replace", m_strTarget, errno);
    }
    throw CFileException("replace", m_strTarget, "no temporary file could be made beside it");
}

// The replaced file's owner and group where the process may give them, then its mode; setuid and
// setgid only go with the owner and group they were set for.
void CSaveFile::ApplyOwnerAndMode()
{
    if (!m_bReplaces)
        return;
    const int fd = m_file.Descriptor();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return;
    if (st.st_uid != m_nOwner || st.st_gid != m_nGroup) {
        if (::fchown(fd, m_nOwner, m_nGroup) != 0 && st.st_gid != m_nGroup)
            ::fchown(fd, static_cast<uid_t>(-1), m_nGroup);
        if (::fstat(fd, &st) != 0)
            return;
    }
    mode_t mode = m_nMode;
    if (st.st_uid != m_nOwner)
        mode &= ~(S_ISUID | S_ISGID);
    if (st.st_gid != m_nGroup)
        mode &= ~S_ISGID;
    ::fchmod(fd, mode);
}

void CSaveFile::CloseFolder() noexcept
{
    if (m_nLock >= 0)
        ::close(m_nLock);
    m_nLock = -1;
    if (m_nFolder >= 0)
        ::close(m_nFolder);
    m_nFolder = -1;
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
        if (!m_bDirect) {
            m_file.Sync();
            ApplyOwnerAndMode();
            if (m_strTempName.empty())
                LinkTemporary();
        }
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
    if (::renameat(m_nFolder, m_strTempName.c_str(), m_nFolder, m_strName.c_str()) != 0) {
        const int error = errno;
        Discard();
        throw CFileException::FromErrno("replace", m_strTarget, error);
    }
    ReleaseSlot(m_nSlot);
    m_nSlot = -1;
    m_bDone = true;
    m_bCommitted = true;
    // Make the rename itself durable; a failure here leaves a complete file, so it is not reported.
    ::fsync(m_nFolder);
    CloseFolder();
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
    if (!m_bDirect && !m_strTempName.empty())
        ::unlinkat(m_nFolder, m_strTempName.c_str(), 0);
    ReleaseSlot(m_nSlot);
    m_nSlot = -1;
    CloseFolder();
}
