/*
 * Builds the full message for what() once, at construction, and keeps path and reason separately
 * for callers that word their own text.
 */
#include "CFileException.h"

#include <cstring>

CFileException::CFileException(const std::string& action, const std::string& path, const std::string& reason)
    : std::runtime_error("cannot " + action + " " + path + ": " + reason)
    , m_strPath(path)
    , m_strReason(reason)
{
}

CFileException CFileException::FromErrno(const std::string& action, const std::string& path, int error)
{
    return CFileException(action, path, std::strerror(error));
}
