// One sleep for the display connection and GLib's main context together
// (D-Bus traffic for screen readers and the desktop's settings), so the idle
// window costs nothing and neither waits behind the other. The context is
// held for the object's life, so its sources are ours to dispatch.
#pragma once

#include <optional>
#include <span>

namespace toolkit::display {

class GlibWait {
public:
    GlibWait();
    ~GlibWait();
    GlibWait(const GlibWait&) = delete;
    GlibWait& operator=(const GlibWait&) = delete;

    struct Woken {
        bool readable = false;  // one of the given descriptors has input
        bool timedOut = false;  // the given timeout ended the sleep
    };

    // Polls the descriptors with GLib's own and dispatches GLib's ready sources.
    Woken poll(std::span<const int> descriptors, std::optional<double> timeoutSeconds);

    // Runs the GLib sources that are ready, without sleeping.
    static void dispatchReady();

    // Safe from any thread: ends a poll in progress (or the next one).
    static void wake();
};

}  // namespace toolkit::display
