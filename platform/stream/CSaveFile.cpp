#include "CSaveFile.h"

#include "CFileException.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// A link is replaced through: the file it names gets the new bytes, the link stays a link.
std::string ResolveLinks(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

} // namespace

CSaveFile::CSaveFile(const std::string& target)
    : m_strTarget(target)
    , m_strResolved(ResolveLinks(target))
{
    if (target.empty())
        throw CFileException("write", "\"\"", "no file name given");
    struct stat st;
    if (::stat(m_strResolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw CFileException("write", target, "it is a folder");
    // A device or a pipe (/dev/stdout, a FIFO) can't be replaced by renaming; it is written as it is.
    if (::stat(m_strResolved.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        m_bDirect = true;
        m_file.Open(m_strResolved, CFile::modeWrite);
        m_file.m_strPath = target;
        return;
    }

    // A file the user may not write stays protected, as writing it in place would find.
    if (::access(m_strResolved.c_str(), F_OK) == 0 && ::access(m_strResolved.c_str(), W_OK) != 0)
        throw CFileException::FromErrno("write", target, errno);

    const auto slash = m_strResolved.find_last_of('/');
    // The temporary's name must fit the file system's limit too, however long the target's is.
    const std::string base
        = (slash == std::string::npos ? m_strResolved : m_strResolved.substr(slash + 1)).substr(0, 200);
    const std::string prefix
        = slash == std::string::npos ? std::string() : m_strResolved.substr(0, slash + 1);
    std::random_device seed;
    std::mt19937_64 gen(seed());
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
            static_cast<unsigned long long>(gen() & 0xffffffffffffULL));
        m_strTemp = prefix + "." + base + suffix;
        fd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            throw CFileException::FromErrno("write", target, errno);
    }
    if (fd < 0)
        throw CFileException("write", target, "no temporary file could be made beside it");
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
}
