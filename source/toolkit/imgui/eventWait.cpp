#include "eventWait.hpp"

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <glib.h>

#include <cmath>

namespace toolkit::imgui {

namespace {

gboolean stopWaiting(gint, GIOCondition, gpointer) { return G_SOURCE_CONTINUE; }
gboolean timeUp(gpointer) { return G_SOURCE_CONTINUE; }

// The sources this wait adds, removed again when it ends, so that dispatching
// GLib's own sources later never spins on an X connection left unread.
class waitSources {
public:
    waitSources(int connection, std::optional<double> timeoutSeconds) {
        xInput_ = g_unix_fd_source_new(connection, G_IO_IN);
        g_source_set_callback(xInput_, G_SOURCE_FUNC(stopWaiting), nullptr, nullptr);
        g_source_attach(xInput_, nullptr);
        if (timeoutSeconds) {
            timeout_ = g_timeout_source_new(static_cast<guint>(std::ceil(*timeoutSeconds * 1000)));
            g_source_set_callback(timeout_, timeUp, nullptr, nullptr);
            g_source_attach(timeout_, nullptr);
        }
    }
    ~waitSources() {
        for (GSource* source : {xInput_, timeout_}) {
            if (source == nullptr) continue;
            g_source_destroy(source);
            g_source_unref(source);
        }
    }
    waitSources(const waitSources&) = delete;
    waitSources& operator=(const waitSources&) = delete;

private:
    GSource* xInput_ = nullptr;
    GSource* timeout_ = nullptr;
};

}  // namespace

EventWait::EventWait(_XDisplay* display) : display_(display) {}

void EventWait::wait(std::optional<double> timeoutSeconds) {
    // Sends what drawing left buffered and reads what already came: events
    // read into Xlib's queue no longer show on the connection.
    if (XEventsQueued(display_, QueuedAfterFlush) > 0) return;
    const waitSources sources(ConnectionNumber(display_), timeoutSeconds);
    g_main_context_iteration(nullptr, TRUE);
}

void EventWait::dispatchReady() {
    // Bounded, so a source that is always ready cannot hold the window up.
    for (int round = 0; round < 64 && g_main_context_iteration(nullptr, FALSE); ++round) {
    }
}

void EventWait::wake() { g_main_context_wakeup(nullptr); }

}  // namespace toolkit::imgui
