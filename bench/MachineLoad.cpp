/*
 * Forks a child that spins one thread per core until StopMachineLoad kills and reaps it; the
 * parent keeps its pid and thread count, and -1 and 0 mean that none runs.
 */
#include "MachineLoad.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

pid_t g_loader = -1;
int g_threads = 0;

[[noreturn]] void Spin()
{
    std::atomic<unsigned> n { 0 };
    for (;;)
        n.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

bool StartMachineLoad()
{
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(
            stderr, "tessarel_bench --load: cannot start the loading process: %s\n", std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        // Gone with the benchmark, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent pid reveals that.
        if (getppid() != parent)
            _exit(0);
        std::vector<std::thread> spinners;
        // Starts at 1 because the child's own thread spins too: 8 cores get 7 new threads plus
        // this one.
        for (int t = 1; t < threads; ++t)
            spinners.emplace_back(Spin);
        Spin();
    }
    g_loader = pid;
    g_threads = threads;
    return true;
}

void StopMachineLoad()
{
    if (g_loader <= 0)
        return;
    kill(g_loader, SIGKILL);
    waitpid(g_loader, nullptr, 0);
    g_loader = -1;
    g_threads = 0;
}

int MachineLoadThreads() { return g_threads; }
