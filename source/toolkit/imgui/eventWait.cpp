#include "eventWait.hpp"

#include <X11/Xlib.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace toolkit::imgui {

// The context is held for the window's whole life, so GLib's sources are
// ours to dispatch and a wake-up from another thread reaches our poll.
EventWait::EventWait(_XDisplay* display) : display_(display) { g_main_context_acquire(nullptr); }

EventWait::~EventWait() { g_main_context_release(nullptr); }

// GLib's own steps for one iteration, with the X connection added to its
// poll: attaching a source for it each time would itself wake the poll.
void EventWait::wait(std::optional<double> timeoutSeconds) {
    // Sends what drawing left buffered and reads what already came: events
    // read into Xlib's queue no longer show on the connection.
    if (XEventsQueued(display_, QueuedAfterFlush) > 0) return;

    GMainContext* context = g_main_context_default();
    gint maxPriority = 0;
    g_main_context_prepare(context, &maxPriority);
    std::vector<GPollFD> fds(8);
    gint glibTimeout = -1;
    for (;;) {
        const gint needed = g_main_context_query(context, maxPriority, &glibTimeout, fds.data(),
                                                 static_cast<gint>(fds.size()));
        if (static_cast<std::size_t>(needed) <= fds.size()) {
            fds.resize(static_cast<std::size_t>(needed));
            break;
        }
        fds.resize(static_cast<std::size_t>(needed));
    }
    const auto glibFds = static_cast<gint>(fds.size());
    fds.push_back({ConnectionNumber(display_), G_IO_IN, 0});

    gint timeout = glibTimeout;
    if (timeoutSeconds) {
        const auto ours = static_cast<gint>(std::ceil(*timeoutSeconds * 1000));
        timeout = timeout < 0 ? ours : std::min(timeout, ours);
    }
    g_poll(fds.data(), static_cast<guint>(fds.size()), timeout);
    if (g_main_context_check(context, maxPriority, fds.data(), glibFds)) g_main_context_dispatch(context);
}

void EventWait::dispatchReady() {
    // Bounded, so a source that is always ready cannot hold the window up.
    for (int round = 0; round < 64 && g_main_context_iteration(nullptr, FALSE); ++round) {
    }
}

void EventWait::wake() { g_main_context_wakeup(nullptr); }

}  // namespace toolkit::imgui
