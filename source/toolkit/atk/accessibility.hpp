// The window's widgets as screen readers see them: ATK objects handed to the
// AT-SPI bridge. The window loop owns one, feeds it every key first and calls
// update() after each frame; the widgets themselves know nothing of it.
#pragma once

#include <memory>

#include "toolkit/application.hpp"
#include "toolkit/widgets/window.hpp"
#include "windowAccess.hpp"

namespace toolkit::atk {

class Accessibility {
public:
    // Starts looking for the accessibility bus off the UI thread and returns
    // at once; update() joins it once it has answered. nullptr when one runs
    // already (one at a time per process), or once one has joined the bus:
    // the bridge stays on it, with that one's root, until the process ends.
    // Without a bus, or with NO_AT_BRIDGE=1, it prints nothing and starts
    // nothing. The widgets, the application and `access` must outlive it. The bridge's
    // D-Bus traffic runs on GLib's default main context, which the loop iterates.
    static std::unique_ptr<Accessibility> start(Application& application, Window& window,
                                                WindowAccess& access);

    virtual ~Accessibility() = default;

    enum class BusState { looking, joined, absent };
    // looking until the search is in, then joined or absent for good.
    virtual BusState busState() const = 0;

    // After every frame, and after every wake-up of GLib's main context even
    // when no frame is drawn (the search's result and the bridge's readiness
    // come there), on the UI thread: joins the bus once it has been found,
    // compares the widgets (texts, focus, extents, window active, the open
    // menu and its highlight) with what it last told and announces the changes.
    virtual void update() = 0;

    // Before the window handles a key, pressed or released: true when a listener
    // (the screen reader) consumed it; the window then drops it. It waits for the
    // screen reader's answer (milliseconds; 9 s at most if it hangs), serving
    // D-Bus calls meanwhile, so focus() and entryChanged() may be called from inside it.
    virtual bool keyEvent(const KeyEvent& event) = 0;
};

}  // namespace toolkit::atk
