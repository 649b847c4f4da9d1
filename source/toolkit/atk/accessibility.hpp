// The window's widgets as screen readers see them: ATK objects handed to the
// AT-SPI bridge. The window loop owns one, feeds it every key first and calls
// update() after each frame; the widgets themselves know nothing of it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/application.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/popupMenu.hpp"
#include "toolkit/widgets/widget.hpp"
#include "toolkit/widgets/window.hpp"

namespace toolkit::atk {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// One X key event, as the window received it.
struct KeyEvent {
    bool pressed = true;
    // The key's keysym without modifiers applied (group's level 0), as GTK hands
    // keys to ATK: screen readers match their commands on it and on `state`.
    unsigned keysym = 0;
    unsigned state = 0;        // X modifier mask
    std::string text;          // the UTF-8 text the key types, or empty
    unsigned short keycode = 0;
    unsigned timestamp = 0;    // ms, X server time
};

// What the layer needs from the live window; the window loop implements it.
// Everything is called on the UI thread.
class WindowAccess {
public:
    // The window's client area, screen coordinates.
    virtual Rect windowExtents() const = 0;
    // As last drawn, window coordinates; nullopt when not drawn (a container
    // without extents of its own gets the union of its children's).
    virtual std::optional<Rect> widgetExtents(const Widget& widget) const = 0;
    // The entry or button with the keyboard focus, or nullptr.
    virtual Widget* focusedWidget() const = 0;
    // The window has the X input focus.
    virtual bool windowActive() const = 0;
    // A screen reader asks to move the focus to an entry or a button.
    virtual void focus(Widget& widget) = 0;
    // A screen reader changed the entry's text; the loop brings its edit buffer in line.
    virtual void entryTextSet(Entry& entry) = 0;

    // The menu popped up over a control, or nullptr.
    virtual const PopupMenu* menu() const = 0;
    // The open menu and its items as last drawn, window coordinates; nullopt
    // before they are drawn.
    virtual std::optional<Rect> menuExtents() const = 0;
    virtual std::optional<Rect> menuItemExtents(std::size_t index) const = 0;
    // A screen reader chooses an item of the open menu (Window::chooseFromMenu).
    virtual void chooseFromMenu(int index) = 0;

protected:
    ~WindowAccess() = default;
};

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
    // D-Bus calls meanwhile, so focus() and entryTextSet() may be called from inside it.
    virtual bool keyEvent(const KeyEvent& event) = 0;
};

}  // namespace toolkit::atk
