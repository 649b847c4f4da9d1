// Input events waiting for the window, handed out one frame's worth at a
// time. An immediate-mode GUI looks at input once per frame, so events that
// came in together (typed ahead, or while the program was stalled) must be
// spread over frames or their order is lost: a key pressed and released in
// one frame is never seen down, and keys that arrive in the frame whose click
// puts an entry into editing are skipped, since that entry does not edit yet.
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
    void push(const InputEvent& event) { waiting_.push_back(event); }
    bool empty() const { return waiting_.empty(); }

    // The events for the next frame, in order. A frame ends before an event
    // that the frame could not tell apart from one it already has: a second
    // change of the same key or button, a click after typing or typing after
    // a click, a move after a click (the click belongs where it happened), and
    // any event after or before a command (isCommand), which goes alone.
    // With keyboardReady false, typing waits (and everything behind it).
    std::vector<InputEvent> takeFrame(bool keyboardReady, const std::function<bool(const InputEvent&)>& isCommand);

private:
    std::deque<InputEvent> waiting_;
};

}  // namespace toolkit
