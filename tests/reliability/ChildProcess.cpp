/*
 * Runs functions and whole programs in child processes, so that a crash or failed check ends the
 * child and the parent gets the outcome as data. RunInChild runs a function in a forked copy,
 * where ErrFd points Fail at a pipe; RunProgram executes another program and collects its two
 * outputs. Both drain the pipes to their end before waiting, since a child blocked on a full pipe
 * would never exit.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace reliability {

namespace {

    void WriteAll(int fd, const std::string& text)
    {
        std::size_t done = 0;
        while (done < text.size()) {
            // A pipe may take only part of the text, so the loop goes on from what is done.
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0 && errno != EINTR)
                return;
            if (n > 0)
                done += static_cast<std::size_t>(n);
        }
    }

    // Reads both pipes to their ends, whichever has data, so that neither writer blocks.
    void Drain(int outFd, std::string& out, int errFd, std::string& err)
    {
        // poll skips negative descriptors, so -1 marks a pipe as absent or finished, while open
        // counts those left.
        pollfd fds[2] = { { outFd, POLLIN, 0 }, { errFd, POLLIN, 0 } };
        std::string* sinks[2] = { &out, &err };
        int open = (outFd >= 0) + (errFd >= 0);
        char buffer[4096];
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            for (int i = 0; i < 2; ++i) {
                // A closed writer may show only as POLLHUP. The read must still happen, as its 0
                // is what ends this pipe.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }

    int ErrFd = 2;

} // namespace

void Fail(const std::string& message)
{
    WriteAll(ErrFd, message + "\n");
    _exit(1);
}

ChildResult RunInChild(const std::function<void()>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return { false, -1, "pipe failed" };
    // Text still buffered would be copied by the fork and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return { false, -1, "fork failed" };
    if (pid == 0) {
        close(pipeFds[0]);
        ErrFd = pipeFds[1];
        try {
            body();
        } catch (const std::exception& e) {
            Fail(std::string("uncaught exception: ") + e.what());
        } catch (...) {
            Fail("uncaught exception");
        }
        _exit(0);
    }
    // While the parent held a writing end itself, Drain would never see the end of the pipe.
    close(pipeFds[1]);
    std::string out;
    Drain(-1, out, pipeFds[0], out);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    ChildResult result;
    result.messages = out;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.status = WTERMSIG(status);
        result.messages += "killed by signal " + std::to_string(result.status);
    }
    return result;
}

// Sets the hard limit too, which an unprivileged process can't raise again, so call it in a child.
// With VmSize at 20000 kB and a headroom of 1000000, the limit is 20000 * 1024 + 1000000 =
// 21480000 bytes.
void LimitAddressSpace(std::size_t headroom)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t mappedKb = 0;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            mappedKb = std::strtoull(line.c_str() + 7, nullptr, 10);
    Check(mappedKb > 0, "cannot read VmSize from /proc/self/status");
    const rlim_t limit = static_cast<rlim_t>(mappedKb) * 1024 + headroom;
    const rlimit rl { limit, limit };
    Check(
        setrlimit(RLIMIT_AS, &rl) == 0, std::string("setrlimit(RLIMIT_AS) failed: ") + std::strerror(errno));
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv)
{
    ProgramResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            dup2(devNull, 0);
        // putenv keeps the pointer, not a copy; the strings stay alive in extraEnv until execvp.
        for (const std::string& entry : extraEnv)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Returns only on failure; the message then reaches the parent through the error pipe.
        // argv needs at least one entry, the program.
        execvp(args[0], args.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    Drain(outPipe[0], result.out, errPipe[0], result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Death by a signal gives 128 plus its number, as in shells: SIGKILL, 9, becomes 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace reliability
