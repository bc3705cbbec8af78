// A file opened for reading, or created (truncated) for writing, on a path. Every failure throws
// CFileException with the path and the system's reason. The destructor closes silently.
#pragma once

#include "CByteStream.h"

#include <string>

class CFile : public CByteStream {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeCreate = 0x1000, // with modeWrite: create the file, or truncate an existing one
        // Refuses at once what is no regular file: a FIFO without a writer, a device like
        // /dev/zero, which would block or never end. For a window that must not hang.
        modeRegularOnly = 0x2000,
    };

    CFile() = default;
    CFile(const std::string& path, unsigned flags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    void Open(const std::string& path, unsigned flags);
    // Opens a new unnamed file for reading and writing in $TMPDIR (or /tmp); it is gone when
    // closed. name is what messages call it.
    void OpenTemporary(const std::string& name);
    bool IsOpen() const { return m_hFile >= 0; }
    // Whether the open file is a regular file (one that can be read again from its start).
    bool IsRegularFile() const;
    // Reads or writes from the start again.
    void SeekToBegin();

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    // Forces the written bytes to the disk (fsync).
    void Sync();
    // Closes the file; a failure to close (a late write error) throws.
    void Close();

    const std::string& GetFilePath() const { return m_strPath; }
    std::string Name() const override { return m_strPath; }
    int Descriptor() const { return m_hFile; }

private:
    friend class CSaveFile;
    void Attach(int fd, const std::string& path);

    int m_hFile = -1;
    std::string m_strPath;
};
