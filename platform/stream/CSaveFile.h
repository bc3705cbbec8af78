// Writes a file so that the file it replaces is never destroyed: the bytes go to a temporary
// file beside the target, and Commit() flushes them to the disk and renames the temporary over
// the target. On any failure, or when the object dies without Commit(), the temporary is removed
// and the old file stays as it was. A symbolic link as target is followed: the file it points to
// is replaced, the link stays. A replaced file keeps its permission bits. A target that exists
// but is no regular file (a device such as /dev/stdout, a pipe) is written directly. A file the
// caller may not write is refused, though renaming over it would work.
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
};
