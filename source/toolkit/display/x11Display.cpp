// The X11 side: GLFW's X connection, X's own key names, Xft.dpi as the
// scale, and selections read over a connection of our own.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/XKBlib.h>
#include <glib.h>

#include <algorithm>
#include <utility>

#include "glibWait.hpp"
#include "platformDisplays.hpp"
#include "x11SelectionReader.hpp"

namespace toolkit::display {

namespace {

std::string utf8(unsigned codePoint) {
    char text[6];
    return std::string(text, static_cast<std::size_t>(g_unichar_to_utf8(codePoint, text)));
}

// The text a keysym types: Latin-1 keysyms are their own code points, and
// keysyms from 0x1000000 on carry one; the rest (Return, Tab, arrows) type none.
std::string typedText(KeySym keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return utf8(static_cast<unsigned>(keysym));
    if (keysym >= 0x1000000 && keysym <= 0x110FFFF) return utf8(static_cast<unsigned>(keysym - 0x1000000));
    return {};
}

// Xlib calls this as the X connection fails, and ends the process with a
// message of its own if it returns; the window can do nothing more anyway.
int endForLostConnection(Display*) { endForLostDisplay("the X server closed the connection"); }

class X11Display final : public DisplayServer {
public:
    X11Display() : display_(glfwGetX11Display()) { XSetIOErrorHandler(endForLostConnection); }

    bool wait(std::optional<double> timeoutSeconds) override {
        // Sends what drawing left buffered and reads what already came: events
        // read into Xlib's queue no longer show on the connection.
        if (XEventsQueued(display_, QueuedAfterFlush) > 0) return false;
        const int connection = ConnectionNumber(display_);
        return glib_.poll({&connection, 1}, timeoutSeconds).timedOut;
    }

    KeyName keyName(int, int scancode, int mods) const override {
        const auto keycode = static_cast<KeyCode>(scancode);
        KeyName name;
        const KeySym keysym = XkbKeycodeToKeysym(display_, keycode, 0, (mods & GLFW_MOD_SHIFT) ? 1 : 0);
        name.keysym = static_cast<unsigned>(keysym);
        name.text = typedText(keysym);
        name.keycode = keycode;
        return name;
    }

    // Xft.dpi / 96: X11 windows are sized in pixels, so everything grows by it.
    DrawingScale scale() const override { return scaleFor(primaryMonitorScale()); }

    DrawingScale scaleFor(float contentScale) const override {
        const float scale = std::max(contentScale, 1.0f);
        return {scale, scale};
    }

    // X11 sizes windows in pixels.
    int wholePixelUnits(int units) const override { return units; }

    // The first frame is drawn into the hidden window, at any size it is given.
    bool firstBufferKeepsOpeningSize() const override { return false; }

    int swapInterval() const override { return 1; }

    void firstPictureShown() override { glfwOpenX11InputMethod(); }

    // The IO error handler has ended the process before anything could ask.
    std::optional<std::string> lostConnection() override { return std::nullopt; }

    void setPrimarySelection(const std::string& text) override { glfwSetX11SelectionString(text.c_str()); }

    bool selectionOffered(Selection which) override { return selections_.owned(which); }

    void requestSelection(Selection which, TextArrived arrived) override {
        selections_.request(which, std::move(arrived));
    }

    void dropSelectionRequest() override { selections_.drop(); }

private:
    Display* display_;
    GlibWait glib_;
    X11SelectionReader selections_{DisplayString(display_)};
};

}  // namespace

std::unique_ptr<DisplayServer> makeX11Display() { return std::make_unique<X11Display>(); }

}  // namespace toolkit::display
