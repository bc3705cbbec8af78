// A file that could not be opened, read, written or replaced. what() is a complete sentence for
// the user, naming the file and the operating system's reason, e.g.
// "cannot write /x/y.tsl: No space left on device".
#pragma once

#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    // action is the verb of the message ("open", "read", "write", "replace"...).
    CFileException(const std::string& action, const std::string& path, const std::string& reason);

    // The same, with the reason taken from an errno value.
    static CFileException FromErrno(const std::string& action, const std::string& path, int error);

    const std::string& Path() const { return m_strPath; }
    const std::string& Reason() const { return m_strReason; }

private:
    std::string m_strPath;
    std::string m_strReason;
};
