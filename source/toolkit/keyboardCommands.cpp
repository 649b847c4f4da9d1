/*
 * Decides whether a key press is a command for the focused control, and carries it out.
 * runKeyboardCommand does not check the event again, so isKeyboardCommand must have accepted it:
 * any key but Tab would otherwise activate the focused entry or press the focused button.
 */
#include "keyboardCommands.hpp"

#include "focusChain.hpp"
#include "visitWidget.hpp"
#include "window.hpp"

namespace toolkit {

namespace {

enum class kindOfControl { entry, button, other };

// Null counts as other, so with no focus Tab is the only command.
kindOfControl kindOf(Widget* widget) {
    kindOfControl kind = kindOfControl::other;
    if (widget != nullptr)
        visitWidget(*widget, overloaded{
            [&](Entry&) { kind = kindOfControl::entry; },
            [&](Button&) { kind = kindOfControl::button; },
            [](auto&) {},
        });
    return kind;
}

}  // namespace

bool isKeyboardCommand(const InputEvent& event, Widget* focused) {
    if (event.kind != InputEvent::Kind::key || !event.pressed) return false;
    const kindOfControl kind = kindOf(focused);
    switch (event.code) {
    case keys::tab: return true;
    case keys::enter:
    case keys::keypadEnter: return kind != kindOfControl::other;
    case keys::space: return kind == kindOfControl::button;
    default: return false;
    }
}

void runKeyboardCommand(const InputEvent& event, Window& window) {
    Widget* focused = window.focusedWidget();
    if (event.code == keys::tab) {
        // The chain gives nullptr when the content holds no entry or button, and the focus is then
        // set to that.
        if (window.content() != nullptr)
            window.setFocus(nextInFocusChain(*window.content(), focused, (event.mods & keys::shiftModifier) != 0));
        return;
    }
    if (focused == nullptr) return;
    visitWidget(*focused, overloaded{
        [](Entry& entry) { entry.activate(); },
        [](Button& button) { button.press(); },
        [](auto&) {},
    });
}

}  // namespace toolkit
