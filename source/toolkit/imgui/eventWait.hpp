// Sleeping until there is something to do: input on the X connection, a
// source of GLib's main context (D-Bus traffic for screen readers and the
// desktop's settings), a wake-up from another thread, or a timeout. One wait
// for all of them, so the idle window costs nothing and nothing waits behind
// another.
#pragma once

#include <optional>

struct _XDisplay;

namespace toolkit::imgui {

class EventWait {
public:
    explicit EventWait(_XDisplay* display);
    ~EventWait();
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    // Returns at once when X events are already queued.
    void wait(std::optional<double> timeoutSeconds);

    // Runs the GLib sources that are ready, without sleeping.
    void dispatchReady();

    // Safe from any thread: ends a wait in progress (or the next one).
    static void wake();

private:
    _XDisplay* display_;
};

}  // namespace toolkit::imgui
