// Watches one X server for the measured program's top-level window: when it is
// mapped (SubstructureNotify on the root) and every picture it shows after that
// (XDamage, then XGetImage after each damage). Also sends input through XTEST.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "frame.hpp"

class WindowWatcher {
public:
    // Connect before the program starts, so that its first window is seen being created.
    explicit WindowWatcher(const std::string& displayName);
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

    // Waits for the first top-level window to be mapped; returns when that was
    // (monotonic ms), or a negative number when the deadline passed first.
    double waitForMap(double deadlineMs);
    // Records pictures until the window has not changed for quietMs; false if
    // the deadline passed first.
    bool recordUntilSettled(double quietMs, double deadlineMs);
    // Goes on recording until the given time.
    void recordUntil(double untilMs);

    // Dates each picture with this process's CPU time too.
    void timeCpuOf(pid_t pid) { measured_ = pid; }

    // Every distinct picture since the window was mapped, in order.
    const std::vector<Frame>& frames() const { return frames_; }
    // Damage notifications for the window so far.
    long damageCount() const { return damageCount_; }
    Frame grab();

    void focus();
    void parkPointer();  // in the screen's bottom right corner
    void movePointer(int x, int y);  // in window coordinates
    void button(bool press);
    void key(const char* keysymName, bool press);

private:
    void pump(double untilMs);
    void handle(XEvent& event);
    void takeFrames(double triggerMs);
    bool takeQueuedDamage();

    Display* display_ = nullptr;
    ::Window root_ = 0;
    ::Window window_ = 0;
    double mapMs_ = -1;
    int damageEventBase_ = 0;
    std::map<::Window, unsigned long> damages_;
    std::vector<Frame> frames_;
    long damageCount_ = 0;
    pid_t measured_ = -1;
};
