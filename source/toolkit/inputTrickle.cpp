/*
 * Fills one frame from the front of the queue until an event comes that must wait. A frameSoFar,
 * fresh for each call, remembers what the frame has taken and decides whether the next event still
 * fits.
 */
#include "inputTrickle.hpp"

#include <algorithm>
#include <utility>

namespace toolkit {

namespace {

struct frameSoFar {
    std::vector<std::pair<InputEvent::Kind, int>> changed;  // keys and buttons that went up or down
    bool typed = false;
    bool clicked = false;

    bool admits(const InputEvent& event) const {
        switch (event.kind) {
        case InputEvent::Kind::key:
            if (clicked) return false;
            // A repeat changes nothing, so it never clashes with its own press.
            return event.repeat || !hasChanged(event);
        case InputEvent::Kind::character:
            return !clicked;
        case InputEvent::Kind::mouseButton:
            // Two different buttons may change in one frame; only the same button twice, or a
            // click after keyboard input, has to wait.
            return !typed && !hasChanged(event);
        case InputEvent::Kind::mouseMove:
        case InputEvent::Kind::scroll:
            return !clicked;
        case InputEvent::Kind::windowFocus:
            return true;
        }
        return true;
    }

    void take(const InputEvent& event) {
        // Key releases and repeats count as typing here, not just characters.
        if (event.isKeyboard()) typed = true;
        if (event.kind == InputEvent::Kind::mouseButton) clicked = true;
        // A repeat is not recorded, so the key's release may still follow it in the same frame.
        if ((event.kind == InputEvent::Kind::key && !event.repeat) || event.kind == InputEvent::Kind::mouseButton)
            changed.emplace_back(event.kind, event.code);
    }

    bool hasChanged(const InputEvent& event) const {
        // The kind is compared too, since a key and a mouse button may have the same code.
        return std::find(changed.begin(), changed.end(), std::pair(event.kind, event.code)) != changed.end();
    }
};

}  // namespace

std::vector<InputEvent> InputTrickle::takeFrame(bool keyboardReady,
                                                const std::function<bool(const InputEvent&)>& isCommand) {
    std::vector<InputEvent> frame;
    frameSoFar so;
    while (!waiting_.empty()) {
        const InputEvent& event = waiting_.front();
        if (event.isKeyboard() && !keyboardReady) break;
        if (isCommand(event)) {
            // A command behind other events ends the frame and stays queued, to lead a later one.
            if (frame.empty()) {
                frame.push_back(event);
                waiting_.pop_front();
            }
            break;
        }
        if (!so.admits(event)) break;
        // Recorded only after the check, or each key press would clash with itself.
        so.take(event);
        frame.push_back(event);
        waiting_.pop_front();
    }
    return frame;
}

}  // namespace toolkit
