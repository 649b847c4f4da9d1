// The bench build's start-up marks: each point's first passing is written at once
// to stderr, as "startupMark<TAB>name<TAB>thread<TAB>CLOCK_MONOTONIC ms", since the
// timer ends the program with a signal and nothing written at exit would survive.
#include "startupMarks.hpp"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace startupMarks {

namespace {

std::mutex guard;
std::array<const char*, 64> seen{};
std::size_t seenCount = 0;

// Only the first time: the frame's marks come again with every later frame.
bool firstTime(const char* name) {
    for (std::size_t index = 0; index < seenCount; ++index)
        if (std::strcmp(seen[index], name) == 0) return false;
    if (seenCount == seen.size()) return false;
    seen[seenCount++] = name;
    return true;
}

// Before main and the libraries' own set-up: what the dynamic loader left.
struct processStart {
    processStart() { mark("process start"); }
} atProcessStart;

}  // namespace

void mark(const char* name) noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long thread = syscall(SYS_gettid);
    const std::lock_guard<std::mutex> lock(guard);
    if (!firstTime(name)) return;
    char line[160];
    const int length = std::snprintf(line, sizeof line, "startupMark\t%s\t%s\t%.3f\n", name,
                                     thread == getpid() ? "main" : "other",
                                     static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
    if (length > 0) static_cast<void>(write(STDERR_FILENO, line, static_cast<std::size_t>(length)));
}

}  // namespace startupMarks
