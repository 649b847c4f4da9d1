// Points of the start-up that bench/startupBreakdown.py times: built with
// DIGITSHIFTER_STARTUP_MARKS (the bench build), each records its CLOCK_MONOTONIC
// time (startupMarks.cpp); otherwise they are nothing at all, and the program is unchanged.
#pragma once

#ifdef DIGITSHIFTER_STARTUP_MARKS
namespace startupMarks {
void mark(const char* name) noexcept;
}
#define STARTUP_MARK(name) ::startupMarks::mark(name)
#else
#define STARTUP_MARK(name) static_cast<void>(0)
#endif
