#include "glibWait.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace toolkit::display {

GlibWait::GlibWait() { g_main_context_acquire(nullptr); }

GlibWait::~GlibWait() { g_main_context_release(nullptr); }

// GLib's own steps for one iteration, with the display's descriptors added to
// its poll: attaching a source for them each time would itself wake the poll.
GlibWait::Woken GlibWait::poll(std::span<const int> descriptors, std::optional<double> timeoutSeconds) {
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
    for (const int fd : descriptors) fds.push_back({fd, G_IO_IN, 0});

    gint timeout = glibTimeout;
    bool oursIsFirst = false;
    if (timeoutSeconds) {
        const auto ours = static_cast<gint>(std::ceil(*timeoutSeconds * 1000));
        oursIsFirst = timeout < 0 || ours <= timeout;
        timeout = oursIsFirst ? ours : timeout;
    }
    const gint ready = g_poll(fds.data(), static_cast<guint>(fds.size()), timeout);
    Woken woken;
    woken.timedOut = ready == 0 && oursIsFirst;
    woken.readable = std::any_of(fds.begin() + glibFds, fds.end(), [](const GPollFD& fd) { return fd.revents != 0; });
    if (g_main_context_check(context, maxPriority, fds.data(), glibFds)) g_main_context_dispatch(context);
    return woken;
}

void GlibWait::dispatchReady() {
    // Bounded, so a source that is always ready cannot hold the window up.
    for (int round = 0; round < 64 && g_main_context_iteration(nullptr, FALSE); ++round) {
    }
}

void GlibWait::wake() { g_main_context_wakeup(nullptr); }

}  // namespace toolkit::display
