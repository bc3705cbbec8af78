// Writes a file so that the file it replaces is never destroyed: the bytes go to a temporary
// file beside the target, and Commit() flushes them to the disk and renames the temporary over
// the target. On any failure, or when the object dies without Commit(), the temporary is removed
// and the old file stays as it was. A symbolic link as target is followed: the file it points to
// is replaced, or made when it does not exist yet, and the link stays. A replaced file keeps its
// permission bits. A path naming one of this process's descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) is written through that descriptor, at its offset and with its append mode,
// so a redirected file keeps what it held; another process's descriptor is appended to. A target
// that exists but is no regular file (a device, a pipe) is written directly. A file the caller
// may not write is refused, though renaming over it would work.
//
// A program that may be ended by a signal during a save calls RemoveTemporariesOnSignals() once.
#pragma once

#include "CFile.h"

#include <string>

class CSaveFile : public CByteStream {
public:
    // Creates the temporary file at once; throws CFileException when the folder is not writable.
    explicit CSaveFile(const std::string& target);
    ~CSaveFile() override;
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override; // always throws: write only
    void Write(const void* buffer, std::size_t count) override;

    // Completes the replacement; throws CFileException (naming the target) on failure, after
    // which the old file is untouched and the temporary is gone.
    void Commit();
    // Drops what was written; the target is untouched. Done by the destructor if needed.
    void Discard();

    // The descriptor of this process that path leads to through /dev/fd, /proc/self/fd and links
    // like /dev/stdout, or -1 when it leads to none.
    static int OwnDescriptor(const std::string& path);

    // Removes the temporary file of every save in progress. Async-signal-safe.
    static void RemoveTemporaries() noexcept;
    // Makes SIGINT, SIGTERM and SIGHUP remove the temporaries and then end the program as the
    // signal would have; a signal the program ignores (nohup) stays ignored.
    static void RemoveTemporariesOnSignals();

    const std::string& GetFilePath() const { return m_strTarget; }
    const std::string& TempPath() const { return m_strTemp; }

private:
    std::string m_strTarget; // as given, for messages
    std::string m_strResolved; // the file actually replaced
    std::string m_strTemp;
    CFile m_file;
    bool m_bDone = false; // committed or discarded
    bool m_bCommitted = false;
    bool m_bDirect = false; // a device or pipe, written in place
    int m_nSlot = -1; // where the temporary's path is kept for RemoveTemporaries
};
