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
// The temporary is private until it is complete: an unnamed file (O_TMPFILE) in the target's
// folder where the file system has them, so that nothing is left whatever ends the process, else
// a hidden ".NAME.<hex>.tmp" made with mode 0600. A save holds a lock on its temporary; a later
// save to the same target removes that target's temporaries no live save holds (those of a save
// killed outright). When complete, the temporary gets the replaced file's owner and group where
// the process may give them, then its permission bits, less setuid when the owner could not be
// kept and less setgid when the group could not; a new file gets 0666 less the umask. A replaced
// file's other names (hard links) keep the old contents: the new file is a file of its own.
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

    // Makes every later save use a named temporary, as on a file system without unnamed files.
    static void UseNamedTemporaries(bool named);

    const std::string& GetFilePath() const { return m_strTarget; }
    std::string Name() const override { return m_strTarget; }
    // The temporary's path while it has a name, else empty (an unnamed one, a direct write).
    const std::string& TempPath() const { return m_strTemp; }

private:
    void OpenNamedTemporary(int mode);
    void LinkTemporary();
    void ApplyOwnerAndMode();
    void CloseFolder() noexcept;

    std::string m_strTarget; // as given, for messages
    std::string m_strResolved; // the file actually replaced
    std::string m_strName; // the replaced file's name in its folder
    std::string m_strBase; // what the temporaries' names are made of
    std::string m_strTemp;
    std::string m_strTempName; // the temporary's name in the folder, while it has one
    CFile m_file;
    int m_nFolder = -1; // the target's folder
    int m_nLock = -1; // keeps the lock on the temporary until the rename
    bool m_bReplaces = false; // the target existed when the save began
    unsigned m_nOwner = 0; // the replaced file's owner, group and mode
    unsigned m_nGroup = 0;
    unsigned m_nMode = 0;
    bool m_bDone = false; // committed or discarded
    bool m_bCommitted = false;
    bool m_bDirect = false; // a device or pipe, written in place
    int m_nSlot = -1; // where the temporary's name is kept for RemoveTemporaries
};
