/*
 * Forks an Xvfb that writes the display number it picked into a pipe, and reads it from the other
 * end. The constructor returns only once that number has arrived in full, so name() is usable from
 * then on; on failure it throws, leaving no server behind.
 */
#include "privateXServer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "processControl.hpp"

namespace {

constexpr int startTimeoutMs = 30000;

std::string readDisplayNumber(int fd, pid_t server) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
    // The number may come in pieces, and the newline marks its end: "5\n" gives ":5".
    while (text.empty() || text.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || waitpid(server, nullptr, WNOHANG) == server)
            throw std::runtime_error("Xvfb did not start");
        pollfd ready{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the checks above, which decide whether to
        // give up.
        if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[32];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) throw std::runtime_error("Xvfb did not start");
        text.append(chunk, static_cast<std::size_t>(got));
    }
    text.pop_back();
    return ":" + text;
}

}  // namespace

PrivateXServer::PrivateXServer(int width, int height) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        dieWithParent();
        ordinaryPriority();
        quietOutput();
        // Only the write end survives exec; -noreset keeps a passing client from
        // resetting the server between the measured steps.
        const int fd = dup(ends[1]);
        const std::string fdText = std::to_string(fd);
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, the pipe reports end of file once the server is gone, so
    // read returns 0 instead of blocking.
    close(ends[1]);
    if (pid_ < 0) {
        close(ends[0]);
        throw std::runtime_error("fork failed");
    }
    try {
        name_ = readDisplayNumber(ends[0], pid_);
    } catch (...) {
        close(ends[0]);
        // No destructor runs for a constructor that throws, so the child is ended here; a grace of
        // 0 goes straight from SIGTERM to SIGKILL.
        endProcess(pid_, 0);
        throw;
    }
    close(ends[0]);
}

PrivateXServer::~PrivateXServer() {
    // Asked politely, Xvfb removes its lock file and socket.
    endProcess(pid_, 2000);
}
