// Input events waiting for the window, handed out one frame's worth at a
// time. The drawing library spreads what it is given over frames itself where
// one frame could not tell events apart (a key's press and release, a click
// and what follows it); this holds back only what it cannot know of:
// - the widget layer's own commands (Tab, Enter, Space) act at once, so each
//   waits until everything before it has been seen, and goes alone;
// - typing waits until the control it goes to takes keys (an entry that a
//   command just focused starts editing a frame later);
// - a modifier's change after another key's press waits for the next frame,
//   where one frame would see Ctrl+C's C pressed with Ctrl already up.
#pragma once

#include <deque>
#include <functional>
#include <vector>

namespace toolkit {

struct InputEvent {
    enum class Kind { key, character, mouseButton, mouseMove, scroll, windowFocus };
    Kind kind = Kind::mouseMove;
    int code = 0;          // key code, mouse button or Unicode code point
    int scancode = 0;      // keys only: the window system's own key number
    bool pressed = false;  // key, button or window focus: down (or gained) rather than up
    bool repeat = false;   // key only: the window system's auto-repeat
    int mods = 0;          // key and button: modifier flags
    double x = 0;          // mouse position, or scroll offsets
    double y = 0;

    bool isKeyboard() const { return kind == Kind::key || kind == Kind::character; }
};

class InputTrickle {
public:
    using Test = std::function<bool(const InputEvent&)>;

    void push(const InputEvent& event) { waiting_.push_back(event); }
    // Ahead of everything waiting, in their order.
    void pushFirst(const std::vector<InputEvent>& events) { waiting_.insert(waiting_.begin(), events.begin(), events.end()); }
    bool empty() const { return waiting_.empty(); }

    // The events for the next frame, in order. keyboardReady: the focused
    // control takes keys now; earlierSeen: the drawing library has seen all
    // it was given before. isModifier tells the modifier keys.
    std::vector<InputEvent> takeFrame(bool keyboardReady, bool earlierSeen, const Test& isCommand,
                                      const Test& isModifier);

private:
    std::deque<InputEvent> waiting_;
};

}  // namespace toolkit
