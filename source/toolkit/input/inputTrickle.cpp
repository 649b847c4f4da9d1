/*
 * Moves events from the front of the queue into one frame and stops at the first that must wait,
 * so their order is kept.
 */
#include "inputTrickle.hpp"

namespace toolkit {

std::vector<InputEvent> InputTrickle::takeFrame(bool keyboardReady, bool earlierSeen, const Test& isCommand,
                                                const Test& isModifier) {
    std::vector<InputEvent> frame;
    bool keyPressed = false;
    while (!waiting_.empty()) {
        const InputEvent& event = waiting_.front();
        if (event.isKeyboard() && !keyboardReady) break;
        if (isCommand(event)) {
            // A command that cannot go yet stays at the front, to be taken by a later call.
            if (frame.empty() && earlierSeen) {
                frame.push_back(event);
                waiting_.pop_front();
            }
            break;
        }
        const bool modifier = event.kind == InputEvent::Kind::key && isModifier(event);
        if (modifier && keyPressed && !event.repeat) break;
        if (event.kind == InputEvent::Kind::key && event.pressed && !modifier) keyPressed = true;
        // Copied before the pop, which destroys what event refers to.
        frame.push_back(event);
        waiting_.pop_front();
    }
    return frame;
}

}  // namespace toolkit
