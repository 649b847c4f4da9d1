#include "glibWait.hpp"

#include <glib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace toolkit::display {

namespace {

// A server's connections all close as it goes, within a moment of each other.
constexpr gint hangUpGraceMilliseconds = 100;

// The display's own descriptors, as the last wait was given them.
std::vector<int> displayDescriptors;

bool hungUp(const GPollFD& fd) { return (fd.revents & (G_IO_HUP | G_IO_ERR)) != 0; }

// The process at a Unix socket's other end, as it was when connected; 0 for
// anything else.
pid_t peerProcess(int descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return 0;
    return peer.pid;
}

// A toolkit loaded into the program (libdecor's GTK plugin) watches a
// connection of its own to the display server from GLib, and ends the program
// in its own words when that breaks. The display's own connection is the one
// to tell: when one of GLib's breaks beside it, its hang-up is awaited briefly.
bool displayGoneBeside(std::span<const GPollFD> glibs) {
    const bool besideOurs = std::any_of(glibs.begin(), glibs.end(), [](const GPollFD& glib) {
        const pid_t server = hungUp(glib) ? peerProcess(glib.fd) : 0;
        return server != 0 && std::any_of(displayDescriptors.begin(), displayDescriptors.end(),
                                           [server](int ours) { return peerProcess(ours) == server; });
    });
    if (!besideOurs) return false;
    std::vector<GPollFD> ours;
    for (const int descriptor : displayDescriptors) ours.push_back({descriptor, G_IO_IN, 0});
    g_poll(ours.data(), static_cast<guint>(ours.size()), hangUpGraceMilliseconds);
    return std::any_of(ours.begin(), ours.end(), hungUp);
}

// GLib's sources are shown nothing of a poll in which the display went, so
// the loop reports the loss first.
gint pollLettingTheDisplayTell(GPollFD* fds, guint count, gint timeout) {
    const gint ready = g_poll(fds, count, timeout);
    const std::span<GPollFD> glibs(fds, count);
    if (ready <= 0 || !displayGoneBeside(glibs)) return ready;
    for (GPollFD& fd : glibs) fd.revents = 0;
    return 0;
}

}  // namespace

GlibWait::GlibWait() {
    g_main_context_acquire(nullptr);
    g_main_context_set_poll_func(nullptr, pollLettingTheDisplayTell);
}

GlibWait::~GlibWait() {
    g_main_context_set_poll_func(nullptr, g_poll);
    displayDescriptors.clear();
    g_main_context_release(nullptr);
}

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
    displayDescriptors.assign(descriptors.begin(), descriptors.end());
    const gint ready = g_poll(fds.data(), static_cast<guint>(fds.size()), timeout);
    const std::span<GPollFD> glibs(fds.data(), static_cast<std::size_t>(glibFds));
    const std::span<GPollFD> ours(fds.data() + glibFds, fds.size() - static_cast<std::size_t>(glibFds));
    const bool gone = std::any_of(ours.begin(), ours.end(), hungUp) || displayGoneBeside(glibs);
    if (gone)
        for (GPollFD& fd : glibs) fd.revents = 0;
    Woken woken;
    woken.timedOut = ready == 0 && oursIsFirst;
    woken.readable = gone || std::any_of(ours.begin(), ours.end(), [](const GPollFD& fd) { return fd.revents != 0; });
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
