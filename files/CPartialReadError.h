// A document read in place failed after it had begun to change the grid: the grid holds part
// of the file, neither the old contents nor the file's. what() is the cause's message for the
// user (a CFileException's sentence, or "Not enough memory.").
#pragma once

#include <stdexcept>
#include <string>

class CPartialReadError : public std::runtime_error {
public:
    explicit CPartialReadError(const std::string& reason)
        : std::runtime_error(reason)
    {
    }
};
