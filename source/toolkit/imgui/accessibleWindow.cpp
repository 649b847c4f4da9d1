/*
 * Connects the accessibility layer to the live window in both directions. Questions about position
 * are answered from what input_ and frame_ recorded, without a new layout or drawing. Keys are
 * offered to the layer through keyTaken() before the window gets them. Requests that alter the
 * window set changed_, which takeChanged() reports and clears. Until start() has filled
 * accessibility_, update() does nothing and no key is taken.
 */
#include "accessibleWindow.hpp"

#include <GLFW/glfw3.h>
#include <X11/X.h>

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "toolkit/atk/loadAccessibility.hpp"
#include "toolkit/input/keyboardFocus.hpp"
#include "toolkit/input/pastedText.hpp"

namespace toolkit::imgui {

namespace {

// X's modifier mask, from GLFW's flags: screen readers speak X11's terms on either display server.
unsigned xModifierState(int mods) {
    // The two sets of flags differ in value, so the mask cannot be passed through: Shift with
    // Control is 1 + 2 = 3 in GLFW but 1 + 4 = 5 in X.
    unsigned state = 0;
    if (mods & GLFW_MOD_SHIFT) state |= ShiftMask;
    if (mods & GLFW_MOD_CAPS_LOCK) state |= LockMask;
    if (mods & GLFW_MOD_CONTROL) state |= ControlMask;
    if (mods & GLFW_MOD_ALT) state |= Mod1Mask;
    if (mods & GLFW_MOD_NUM_LOCK) state |= Mod2Mask;
    if (mods & GLFW_MOD_SUPER) state |= Mod4Mask;
    return state;
}

// A steady clock does not jump when the system time is set. With a 32-bit unsigned the count wraps
// after about 49.7 days, so only differences between stamps mean anything.
unsigned millisecondsNow() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Position and size are rounded separately: x 10.4 with width 20.4 gives 10 and 20, an edge at 30,
// although the drawn edge is at 30.8.
atk::Rect toRect(const Rectangle& drawn) {
    return {static_cast<int>(std::lround(drawn.topLeft.x)), static_cast<int>(std::lround(drawn.topLeft.y)),
            static_cast<int>(std::lround(drawn.size.x)), static_cast<int>(std::lround(drawn.size.y))};
}

}  // namespace

AccessibleWindow::AccessibleWindow(Window& window, const FrameState& frame, const WindowInput& input,
                                   display::DisplayServer& displayServer)
    : window_(window), frame_(frame), input_(input), displayServer_(displayServer) {}

void AccessibleWindow::start(Application& application) {
    accessibility_ = atk::loadAccessibility(application, window_, *this);
}

void AccessibleWindow::update() {
    if (accessibility_) accessibility_->update();
}

bool AccessibleWindow::keyTaken(const InputEvent& key) {
    if (!accessibility_) return false;
    const display::KeyName name = displayServer_.keyName(key.code, key.scancode, key.mods);
    atk::KeyEvent event;
    event.pressed = key.pressed;
    event.keysym = name.keysym;
    event.state = xModifierState(key.mods);
    event.text = name.text;
    event.keycode = name.keycode;
    event.timestamp = millisecondsNow();
    return accessibility_->keyEvent(event);
}

// Reading and clearing are one step, so several changes between two calls are reported as one.
bool AccessibleWindow::takeChanged() { return std::exchange(changed_, false); }

// As GLFW's events last placed it: the accessibility layer asks after every
// frame, and asking the X server would hold each frame up by a round trip.
atk::Rect AccessibleWindow::windowExtents() const {
    const WindowInput::Placement& placement = input_.placement();
    return {placement.x, placement.y, placement.width, placement.height};
}

std::optional<atk::Rect> AccessibleWindow::widgetExtents(const Widget& widget) const {
    const auto drawn = frame_.drawnAt.find(&widget);
    // A widget with no entry in drawnAt has no place on screen to report, which differs from a
    // rectangle of zero size.
    if (drawn == frame_.drawnAt.end()) return std::nullopt;
    return toRect(drawn->second);
}

Widget* AccessibleWindow::focusedWidget() const { return window_.focusedWidget(); }

bool AccessibleWindow::windowActive() const { return frame_.windowActive; }

void AccessibleWindow::focus(Widget& widget) {
    focusByKeyboard(window_, &widget);
    changed_ = true;
}

// The entry holds its new text, caret and selection already; drawing brings ImGui's edit in line.
void AccessibleWindow::entryChanged(Entry&) { changed_ = true; }

// GLFW needs no particular window for the clipboard, so null is accepted. The text is passed as a
// C string and ends at its first zero byte.
void AccessibleWindow::copyToClipboard(const std::string& text) { glfwSetClipboardString(nullptr, text.c_str()); }

void AccessibleWindow::pasteClipboard(std::function<void(std::string line)> arrived) {
    displayServer_.requestSelection(display::Selection::clipboard,
                                    [this, arrived = std::move(arrived)](std::string text) {
                                        arrived(pastedLine(text));
                                        // Set only once the callback has had the text, so asking
                                        // for a paste does not by itself count as a change.
                                        changed_ = true;
                                    });
}

const PopupMenu* AccessibleWindow::menu() const { return window_.menu(); }

std::optional<atk::Rect> AccessibleWindow::menuExtents() const {
    if (!frame_.menuDrawnAt) return std::nullopt;
    return toRect(*frame_.menuDrawnAt);
}

std::optional<atk::Rect> AccessibleWindow::menuItemExtents(std::size_t index) const {
    // Indexes count from zero over the recorded item rectangles; with three of them, 2 is the last
    // that gives one and 3 gives nullopt.
    if (index >= frame_.menuItemsDrawnAt.size()) return std::nullopt;
    return toRect(frame_.menuItemsDrawnAt[index]);
}

// The next frame carries the choice out.
void AccessibleWindow::chooseFromMenu(int index) {
    window_.chooseFromMenu(index);
    changed_ = true;
}

}  // namespace toolkit::imgui
