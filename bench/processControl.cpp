/*
 * Starts, times, inspects and ends child processes. startProgram forks, runs the setup helpers in
 * the child before exec, and hands back the pid with the time just before exec, on the clock of
 * monotonicMs. stillRunning and endProcess rely on waitpid, so they work only on the caller's own
 * children; the readers of CPU time and /proc have no such limit.
 */
#include "processControl.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void dieWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

void ordinaryPriority() { setpriority(PRIO_PROCESS, 0, 0); }

void quietOutput() {
    const int nowhere = open("/dev/null", O_RDWR);
    dup2(nowhere, STDIN_FILENO);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    // If a standard stream was closed on entry, open may have returned its number, which must then
    // stay open.
    if (nowhere > STDERR_FILENO) close(nowhere);
}

startedProgram startProgram(const std::vector<std::string>& command, const std::string& display,
                            const std::string& errorsTo) {
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The child writes its exec time here: shared, so it survives into the parent.
    void* shared = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) throw std::runtime_error("mmap failed");
    auto* execMs = static_cast<volatile double*>(shared);
    *execMs = 0;

    const pid_t pid = fork();
    if (pid == 0) {
        // As leader of a new process group, the child and what it starts can be signalled together
        // through -pid in endProcess.
        setsid();
        dieWithParent();
        ordinaryPriority();
        quietOutput();
        if (!errorsTo.empty()) {
            const int errors = open(errorsTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // The copy made by dup2 lacks O_CLOEXEC and so survives exec; if the file can't be
            // opened, errors still go to /dev/null.
            if (errors >= 0) dup2(errors, STDERR_FILENO);
        }
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XAUTHORITY");
        *execMs = monotonicMs();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) {
        munmap(shared, sizeof(double));
        throw std::runtime_error("fork failed");
    }
    // The child has exec'd or died once it no longer shares our memory; either way
    // the time is written before exec. Wait until it is there.
    while (*execMs == 0 && stillRunning(pid)) usleep(100);
    const double at = *execMs;
    munmap(shared, sizeof(double));
    if (at == 0) throw std::runtime_error("could not start " + command.front());
    return {pid, at};
}

// Also reaps the child once it has ended; later calls then get -1 from waitpid, which reads as not
// running too.
bool stillRunning(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void endProcess(pid_t pid, int graceMs) {
    if (pid <= 0) return;
    // The group exists only for a child that called setsid; one that did not, such as the Xvfb of
    // PrivateXServer, is reached by the second kill.
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    for (int waited = 0; waited < graceMs; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) {
            kill(-pid, SIGKILL);  // whatever it started
            return;
        }
        usleep(10000);
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double processCpuMs(pid_t pid) {
    clockid_t clock = 0;
    timespec now{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) return -1;
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long residentKiB(pid_t pid) {
    // Without a readable status file or a VmRSS line, the loop finds nothing and the result is -1.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

bool mapsLibrary(pid_t pid, const std::string& prefix) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        // Only the file name after the last slash is compared, so the prefix "libGL" matches
        // /usr/lib/libGL.so.1, and libGLX.so.0 as well.
        const auto slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, prefix.size(), prefix) == 0) return true;
    }
    return false;
}
