/*
 * Wraps a POSIX descriptor as a byte stream and turns failed system calls into CFileException.
 * Open, OpenTemporary and Attach set m_hFile, the other methods work on it, and -1 means nothing
 * is open. The object owns the descriptor until Close or the destructor gives it up. m_strPath
 * outlives Close and serves for messages.
 */
#include "CFile.h"

#include "CFileException.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFile::CFile(const std::string& path, unsigned flags) { Open(path, flags); }

CFile::~CFile()
{
    if (m_hFile >= 0)
        ::close(m_hFile);
}

void CFile::Open(const std::string& path, unsigned flags)
{
    if (m_hFile >= 0)
        Close();
    int oflags = O_CLOEXEC;
    if (flags & modeWrite) {
        oflags |= O_WRONLY;
        // Without modeWrite, modeCreate has no effect; without modeCreate, a file to be written
        // must exist and keeps its content.
        if (flags & modeCreate)
            oflags |= O_CREAT | O_TRUNC;
    } else {
        oflags |= O_RDONLY;
    }
    if (flags & modeRegularOnly)
        oflags |= O_NONBLOCK; // opening a FIFO waits for a writer otherwise
    int fd;
    do {
        fd = ::open(path.c_str(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw CFileException::FromErrno("open", path, errno);
    if (flags & modeRegularOnly) {
        struct stat st;
        // Asks the open descriptor, not the path, so the answer holds for the very file that will
        // be read.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw CFileException("open", path, "it is not a regular file");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Set last, so a failed open leaves the object closed with its former path.
    m_hFile = fd;
    m_strPath = path;
}

void CFile::OpenTemporary(const std::string& name)
{
    if (m_hFile >= 0)
        Close();
    const char* env = std::getenv("TMPDIR");
    const std::string folder = env && *env ? env : "/tmp";
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string path = folder + "/tessarel-XXXXXX";
        // mkostemp fills the real name into path, which unlink then needs. The descriptor keeps
        // the file usable after its name is gone.
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(path.c_str());
    }
    if (fd < 0)
        throw CFileException::FromErrno("write", name, errno);
    m_hFile = fd;
    m_strPath = name;
}

bool CFile::IsRegularFile() const
{
    struct stat st;
    return m_hFile >= 0 && ::fstat(m_hFile, &st) == 0 && S_ISREG(st.st_mode);
}

void CFile::SeekToBegin()
{
    if (m_hFile < 0)
        throw CFileException("read", m_strPath, "file is not open");
    if (::lseek(m_hFile, 0, SEEK_SET) < 0)
        throw CFileException::FromErrno("read", m_strPath, errno);
}

// Takes over fd, which the destructor will close. A descriptor already held is not closed here, so
// the object must have none.
void CFile::Attach(int fd, const std::string& path)
{
    m_hFile = fd;
    m_strPath = path;
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    if (m_hFile < 0)
        throw CFileException("read", m_strPath, "file is not open");
    for (;;) {
        // May return fewer bytes than asked for, as a pipe does; zero means the end.
        const ssize_t n = ::read(m_hFile, buffer, count);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw CFileException::FromErrno("read", m_strPath, errno);
    }
}

void CFile::Write(const void* buffer, std::size_t count)
{
    if (m_hFile < 0)
        throw CFileException("write", m_strPath, "file is not open");
    const char* p = static_cast<const char*>(buffer);
    while (count > 0) {
        // The system may take only part: if 60 of 100 bytes go out, p moves on by 60 and the loop
        // offers the other 40.
        const ssize_t n = ::write(m_hFile, p, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException::FromErrno("write", m_strPath, errno);
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
}

void CFile::Sync()
{
    // EINVAL and EROFS come from descriptors that don't support syncing, such as a pipe, and don't
    // count as failures.
    if (m_hFile >= 0 && ::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
        throw CFileException::FromErrno("write", m_strPath, errno);
}

void CFile::Close()
{
    if (m_hFile < 0)
        return;
    const int fd = m_hFile;
    // Cleared before closing, so that even when this throws the destructor can't close a number
    // that may by then belong to another file.
    m_hFile = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throw CFileException::FromErrno("write", m_strPath, errno);
}
