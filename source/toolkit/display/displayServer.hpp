// What differs between X11 and Wayland for the window: how the loop sleeps,
// what a key is called for screen readers, and the scale it draws at. One
// implementation per display server, chosen once as GLFW starts; nothing else
// asks which one it runs on.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "selectionTransfer.hpp"

namespace toolkit::display {

// The key as X11 names it, which is how screen readers match their commands.
struct KeyName {
    unsigned keysym = 0;  // at the level Shift gives it, in the group's first layout
    std::string text;     // what it types with the given modifiers, UTF-8, or empty
    unsigned short keycode = 0;
};

// Sizes are laid out in window units times `layout`; the font is rasterised
// at `font` times its size, so text stays sharp where the window system
// scales the picture up itself (Wayland's buffer scale).
struct DrawingScale {
    float layout = 1.0f;
    float font = 1.0f;
};

class DisplayServer {
public:
    virtual ~DisplayServer() = default;

    // Sleeps until input comes on the display connection, a source of GLib's
    // main context is ready (served here too), another thread calls wake(),
    // or the timeout passes. True when it was the timeout.
    virtual bool wait(std::optional<double> timeoutSeconds) = 0;

    // GLFW's key, the window system's own number for it, and the modifiers held.
    virtual KeyName keyName(int key, int scancode, int mods) const = 0;

    // For a window on the primary screen, or for one whose content scale
    // GLFW gives (the largest of the outputs it is on).
    virtual DrawingScale scale() const = 0;
    virtual DrawingScale scaleFor(float contentScale) const = 0;

    // The smallest size at or above `units` of the window that is a whole
    // number of its buffer's pixels at the scale it opens at: at a fractional
    // scale the compositor stretches a buffer of any other size over a pixel
    // more than it has, smoothing the whole picture.
    virtual int wholePixelUnits(int units) const = 0;

    // Whether the first frame on screen keeps the size the window was made
    // at, whatever it is set to before it is shown: then it is made at its
    // final size.
    virtual bool firstBufferKeepsOpeningSize() const = 0;

    // The first picture is up: what the window can do without until then is
    // opened now (X11's input method, whose Compose table takes milliseconds
    // to read; a key that comes first opens it at once).
    virtual void firstPictureShown() = 0;

    // Whether buffer swaps wait for the screen: where a hidden window gets no
    // frame events (Wayland), a waiting swap would stall the loop for good.
    virtual int swapInterval() const = 0;

    // Why the connection to the display is gone, or nothing while it holds:
    // GLFW closes the window when the connection fails, as if asked to.
    virtual std::optional<std::string> lostConnection() = 0;

    // The PRIMARY selection: what was last selected anywhere, pasted with the
    // middle button. Setting it does nothing where the compositor has none (weston).
    virtual void setPrimarySelection(const std::string& text) = 0;

    // Whether a paste from the selection could bring text, as the display
    // server tells it: no other program is asked.
    virtual bool selectionOffered(Selection which) = 0;

    // Asks the selection's owner for its text and returns at once; `arrived`
    // runs in a later wait, when all of it has come (selectionTransfer.hpp).
    // A new request replaces a pending one.
    virtual void requestSelection(Selection which, TextArrived arrived) = 0;
    virtual void dropSelectionRequest() = 0;
};

// Safe from any thread: ends a wait in progress, or the next one.
void wakeDisplayServer();

// Starts GLFW on Wayland when the session names a compositor and it answers,
// else on X11; the window system's reason when neither can be had.
// `programName` begins the line that endForLostDisplay prints.
std::variant<std::unique_ptr<DisplayServer>, std::string> startDisplayServer(const std::string& programName);

// The connection to the display is gone: one line on stderr,
// "NAME: lost the connection to the display: REASON", and status 1 at once.
// Nothing of the window can be torn down through a connection that is gone.
[[noreturn]] void endForLostDisplay(const char* reason);

// GLFW's last complaint, for a window that could not be made.
std::string lastDisplayError();

}  // namespace toolkit::display
