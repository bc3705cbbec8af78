// Runs a piece of a test in a forked child, so that limits on memory, file size or privileges
// stay out of the test process. The child reports through its exit status and its stderr, which
// the parent hands back; gtest assertions do not cross the fork, so the body uses Check().
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace reliability {

struct ChildResult {
    bool exited = false; // normal exit, not a signal
    int status = -1; // exit status, or the signal number
    std::string messages; // what the child wrote to stderr

    bool Passed() const { return exited && status == 0; }
};

// Runs body in a child; a body that returns normally exits with 0, one that throws or calls
// Fail() exits with 1. The child ends with _exit and so runs no destructors or leak checks.
ChildResult RunInChild(const std::function<void()>& body);

// Inside a child: stops it with status 1 and the message.
[[noreturn]] void Fail(const std::string& message);
inline void Check(bool ok, const std::string& message)
{
    if (!ok)
        Fail(message);
}

// Inside a child: limits the address space to what the process maps now plus headroom bytes.
void LimitAddressSpace(std::size_t headroom);

// Runs a program (argv[0] searched in PATH) with stdin from /dev/null and collects its output;
// extraEnv entries are "NAME=value".
struct ProgramResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

} // namespace reliability
