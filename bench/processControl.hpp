// Starting and ending the processes of a measured run, and what /proc says of them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The monotonic clock (CLOCK_MONOTONIC) in milliseconds.
double monotonicMs();

// For a child before exec: the kernel ends it if the timer dies, it runs at the
// ordinary priority, whatever the timer's, and its output goes nowhere.
void dieWithParent();
void ordinaryPriority();
void quietOutput();

struct startedProgram {
    pid_t pid = -1;
    double execMs = 0;  // taken in the child right before execve
};

// Starts the program in a session of its own on the given display; its stderr
// goes to the file errorsTo when one is named.
startedProgram startProgram(const std::vector<std::string>& command, const std::string& display,
                            const std::string& errorsTo = "");

// SIGTERM to the process group, SIGKILL after graceMs, then reaps it.
void endProcess(pid_t pid, int graceMs);

bool stillRunning(pid_t pid);

// Time on a CPU of all the process's threads so far, those that have ended
// too, in milliseconds: its CPU clock, which counts nanoseconds (/proc's
// per-thread counts lose the threads that ended, its totals count 10 ms ticks).
// Negative once the process is gone.
double processCpuMs(pid_t pid);
// Resident memory in KiB.
long residentKiB(pid_t pid);
// Whether a shared library whose file name starts with prefix is mapped into the process.
bool mapsLibrary(pid_t pid, const std::string& prefix);
