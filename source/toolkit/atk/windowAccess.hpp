// What the accessibility layer needs of the live window, which the window's
// loop (or a test's stand-in) implements, and the records they pass: a
// rectangle, one key event.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/popupMenu.hpp"
#include "toolkit/widgets/widget.hpp"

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
    // The key's keysym at the level Shift gives it (ISO_Left_Tab for
    // Shift+Tab, A for Shift+a), as GTK hands keys to ATK: screen readers echo
    // it, and match their commands on the key's code and `state`.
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
    // A screen reader changed the entry's text, caret or selection; the loop
    // brings its editing in line.
    virtual void entryChanged(Entry& entry) = 0;
    // A screen reader's copy or cut: the text goes on the clipboard.
    virtual void copyToClipboard(const std::string& text) = 0;
    // A screen reader's paste: the clipboard's text is asked for, and arrived
    // gets its first line on the UI thread when it comes (a later paste
    // replaces one still waiting; an owner that stays silent gives nothing).
    virtual void pasteClipboard(std::function<void(std::string line)> arrived) = 0;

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

}  // namespace toolkit::atk
