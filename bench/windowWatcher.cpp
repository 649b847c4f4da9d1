/*
 * Turns the X server's event stream into a list of dated, distinct pictures of one window. The
 * constructor subscribes to the root's child windows, and the waiting methods run pump, which
 * passes each event to handle. A create attaches a damage object, the first suitable map picks the
 * window, and later damage makes takeFrames read pictures into frames_. Events are handled only
 * inside those waits, so a caller must keep waiting for recording to go on. The input methods just
 * send requests, and what they cause is seen in the next wait.
 */
#include "windowWatcher.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "processControl.hpp"

namespace {

// A window can go between our hearing of it and asking about it (toolkits make
// short-lived helper windows); such requests simply fail.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The extension's event, copied out of the XEvent union that carries it.
XDamageNotifyEvent asDamage(const XEvent& event) {
    static_assert(sizeof(XDamageNotifyEvent) <= sizeof(XEvent));
    XDamageNotifyEvent damage;
    std::memcpy(&damage, &event, sizeof damage);
    return damage;
}

std::uint32_t maskedRgb(unsigned long pixel, const XImage& image) {
    // Moves a channel down to bit 0: with mask 0xff00, pixel 0x123456 gives shift 8 and 0x34. A
    // zero mask has to leave early, as the shift loop would find no set bit to stop at.
    auto channel = [&](unsigned long mask) {
        if (mask == 0) return 0u;
        int shift = 0;
        while ((mask >> shift & 1) == 0) ++shift;
        return static_cast<unsigned>((pixel & mask) >> shift) & 0xffu;
    };
    return channel(image.red_mask) << 16 | channel(image.green_mask) << 8 | channel(image.blue_mask);
}

}  // namespace

WindowWatcher::WindowWatcher(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) throw std::runtime_error("cannot open display " + displayName);
    // Keeps the connection from being inherited by a program started through exec.
    fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
    // Xlib's default handler ends the process on a failed request. The handler is process-wide,
    // not per display.
    XSetErrorHandler(ignoreError);
    int damageError = 0;
    int major = 1;
    int minor = 1;
    if (!XDamageQueryExtension(display_, &damageEventBase_, &damageError) ||
        !XDamageQueryVersion(display_, &major, &minor))
        throw std::runtime_error("the X server has no DAMAGE extension");
    int event = 0;
    int error = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // Waits until the server has taken the event selection, so a program started after the
    // constructor cannot create its window unseen.
    XSync(display_, False);
}

WindowWatcher::~WindowWatcher() { XCloseDisplay(display_); }

void WindowWatcher::pump(double untilMs) {
    for (;;) {
        // The queue is emptied before polling: events Xlib has already read no longer make the
        // socket readable, so poll would sleep past them.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        const double left = untilMs - monotonicMs();
        if (left <= 0) return;
        pollfd ready{ConnectionNumber(display_), POLLIN, 0};
        // Rounded up, since 0.3 ms left would otherwise become a timeout of 0 and end the wait
        // early.
        if (poll(&ready, 1, static_cast<int>(std::ceil(left))) <= 0) return;
    }
}

void WindowWatcher::handle(XEvent& event) {
    const double now = monotonicMs();
    if (event.type == CreateNotify && event.xcreatewindow.parent == root_ &&
        !event.xcreatewindow.override_redirect) {
        // Watched from its creation, so that no drawing right after the map is missed.
        damages_[event.xcreatewindow.window] =
            XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
        XFlush(display_);
    } else if (event.type == DestroyNotify) {
        // The server frees the damage object along with its window, so only the map entry is
        // dropped.
        damages_.erase(event.xdestroywindow.window);
    } else if (event.type == MapNotify && event.xmap.event == root_) {
        // Alone on its X server, the program's first mapped top-level is its window.
        if (window_ == 0 && !event.xmap.override_redirect && damages_.count(event.xmap.window) > 0) {
            window_ = event.xmap.window;
            mapMs_ = now;
        }
    } else if (event.type == damageEventBase_ + XDamageNotify) {
        const XDamageNotifyEvent damage = asDamage(event);
        if (damage.drawable == window_ && window_ != 0) {
            ++damageCount_;
            takeFrames(now);
        } else {
            // With XDamageReportNonEmpty a damage object reports again only after it has been
            // emptied, so other windows' damage is cleared too.
            XDamageSubtract(display_, damage.damage, 0, 0);
        }
    }
}

// The damage is cleared before the picture is read, so whatever is drawn after
// the read starts brings a new notification. One that arrives during the read
// means the picture may already show that later drawing: it is then dated at the
// end of the read, and read again.
void WindowWatcher::takeFrames(double triggerMs) {
    const auto cpuNow = [this] { return measured_ > 0 ? processCpuMs(measured_) : -1; };
    double cpuWhenDated = cpuNow();
    for (;;) {
        XDamageSubtract(display_, damages_.at(window_), 0, 0);
        Frame frame = grab();
        // Say damage at 100 ms starts a read that ends at 104. If more damage came meanwhile, the
        // picture gets ms 104 and earliestMs 100, and the next round starts from 104; otherwise
        // both are 100.
        const double readMs = monotonicMs();
        const bool interrupted = takeQueuedDamage();
        frame.ms = interrupted ? readMs : triggerMs;
        frame.earliestMs = triggerMs;
        if (interrupted) cpuWhenDated = cpuNow();
        frame.cpuMs = cpuWhenDated;
        // A failed grab is empty and is skipped. A repeat of the last picture is dropped too, so a
        // picture keeps the date of its first showing.
        if (!frame.empty() && (frames_.empty() || !frame.samePicture(frames_.back())))
            frames_.push_back(std::move(frame));
        if (!interrupted) return;
        triggerMs = readMs;
    }
}

bool WindowWatcher::takeQueuedDamage() {
    bool found = false;
    XEvent event;
    auto isOurs = [](Display*, XEvent* candidate, XPointer self) -> Bool {
        const auto* watcher = reinterpret_cast<const WindowWatcher*>(self);
        return candidate->type == watcher->damageEventBase_ + XDamageNotify &&
               asDamage(*candidate).drawable == watcher->window_;
    };
    // Takes out only this window's damage and leaves other events queued in order for pump.
    // Several notifications are drained together and cost one further read.
    while (XCheckIfEvent(display_, &event, isOurs, reinterpret_cast<XPointer>(this))) {
        ++damageCount_;
        found = true;
    }
    return found;
}

Frame WindowWatcher::grab() {
    Frame frame;
    XWindowAttributes attributes;
    // XGetImage fails on a window that is not viewable, so the caller gets an empty frame instead.
    if (window_ == 0 || !XGetWindowAttributes(display_, window_, &attributes) || attributes.map_state != IsViewable)
        return frame;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return frame;
    frame.width = image->width;
    frame.height = image->height;
    frame.pixels.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    // The common 32-bit layout is copied directly, sparing an XGetPixel call per pixel; other
    // layouts go through the masks.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                       image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < image->height; ++y) {
        // Rows are stepped by bytes_per_line because they may end in padding.
        const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x) {
            if (plain) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + 4 * x, sizeof pixel);
                // The unused top byte is cleared so that equal colours compare equal: 0xff336699
                // becomes 0x336699.
                frame.pixels.push_back(pixel & 0xffffff);
            } else {
                frame.pixels.push_back(maskedRgb(XGetPixel(image, x, y), *image));
            }
        }
    }
    XDestroyImage(image);
    return frame;
}

// The 50 ms steps only delay the return; the time returned is the one handle noted at the map
// event.
double WindowWatcher::waitForMap(double deadlineMs) {
    while (window_ == 0 && monotonicMs() < deadlineMs) pump(std::min(deadlineMs, monotonicMs() + 50));
    return window_ == 0 ? -1 : mapMs_;
}

// Quiet time runs from the last distinct picture, not from the call, so this can return at once.
// With quietMs 500 and a last change at 1000 it waits until 1500; a new picture at 1200 moves that
// to 1700. Damage that leaves the picture the same does not restart the wait. Before any picture
// exists it looks again every 50 ms.
bool WindowWatcher::recordUntilSettled(double quietMs, double deadlineMs) {
    for (;;) {
        const double now = monotonicMs();
        const bool drawn = !frames_.empty();
        const double lastChange = drawn ? frames_.back().ms : now;
        if (drawn && now - lastChange >= quietMs) return true;
        if (now >= deadlineMs) return false;
        pump(std::min(deadlineMs, drawn ? lastChange + quietMs : now + 50));
    }
}

void WindowWatcher::recordUntil(double untilMs) {
    while (monotonicMs() < untilMs) pump(untilMs);
}

void WindowWatcher::focus() {
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XFlush(display_);
}

void WindowWatcher::parkPointer() {
    const int screen = DefaultScreen(display_);
    XTestFakeMotionEvent(display_, screen, DisplayWidth(display_, screen) - 1, DisplayHeight(display_, screen) - 1,
                         CurrentTime);
    // Synced, not just flushed, so the pointer is in place before the caller starts a program.
    XSync(display_, False);
}

void WindowWatcher::movePointer(int x, int y) {
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    // XTEST moves the pointer in root coordinates: for a window at 100,50 the point 10,20 becomes
    // 110,70.
    XTranslateCoordinates(display_, window_, root_, x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XFlush(display_);
}

void WindowWatcher::button(bool press) {
    XTestFakeButtonEvent(display_, 1, press ? True : False, CurrentTime);
    // Sent at once, as callers take times around the press and release.
    XFlush(display_);
}

void WindowWatcher::key(const char* keysymName, bool press) {
    // Only the key is looked up, not its modifiers: a symbol that needs Shift comes out unshifted
    // unless the caller holds Shift as well.
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    if (code == 0) throw std::runtime_error(std::string("no key for ") + keysymName);
    XTestFakeKeyEvent(display_, code, press ? True : False, CurrentTime);
    XFlush(display_);
}
