/*
 * Sorts key events into commands and carries them out on the window. isKeyboardCommand decides by
 * the key and the focused control; runKeyboardCommand then goes by the key code and does not test
 * the modifiers of Q or W again, so it relies on that check having passed. isMenuCommand and
 * runMenuCommand are the same pair for an open popup menu.
 */
#include "keyboardCommands.hpp"

#include "focusChain.hpp"
#include "keyboardFocus.hpp"
#include "toolkit/widgets/visitWidget.hpp"
#include "toolkit/widgets/window.hpp"

namespace toolkit {

namespace {

enum class kindOfControl { entry, button, other };

// Null counts as other, so with no focus neither Enter nor Space is a command.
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

// Exactly Ctrl held; CapsLock and NumLock do not count.
bool onlyControl(int mods) {
    // The mask keeps the low four flags only: 0x12 becomes 0x2 and passes, while Ctrl+Shift, 0x3,
    // does not.
    return (mods & (keys::shiftModifier | keys::controlModifier | keys::altModifier | keys::superModifier)) ==
           keys::controlModifier;
}

}  // namespace

bool isKeyboardCommand(const InputEvent& event, Widget* focused) {
    if (event.kind != InputEvent::Kind::key || !event.pressed) return false;
    const kindOfControl kind = kindOf(focused);
    switch (event.code) {
    case keys::tab: return true;
    case keys::enter:
    case keys::keypadEnter: return kind != kindOfControl::other;
    // In an entry Space is no command, so that it can be typed.
    case keys::space: return kind == kindOfControl::button;
    case keys::q:
    case keys::w: return onlyControl(event.mods);
    default: return false;
    }
}

void runKeyboardCommand(const InputEvent& event, Window& window) {
    if (event.code == keys::q || event.code == keys::w) {
        window.close();
        return;
    }
    Widget* focused = window.focusedWidget();
    if (event.code == keys::tab) {
        // When the content holds no entry or button, the chain gives nullptr and the focus is set
        // to that.
        if (window.content() != nullptr)
            focusByKeyboard(window, nextInFocusChain(*window.content(), focused, (event.mods & keys::shiftModifier) != 0));
        return;
    }
    if (focused == nullptr) return;
    visitWidget(*focused, overloaded{
        [](Entry& entry) { entry.activate(); },
        [](Button& button) { button.press(); },
        [](auto&) {},
    });
}

bool isMenuCommand(const InputEvent& event) {
    return (event.kind == InputEvent::Kind::key && event.pressed) || event.kind == InputEvent::Kind::character;
}

void runMenuCommand(const InputEvent& event, Window& window) {
    PopupMenu* menu = window.menu();
    // Typed characters pass isMenuCommand too, and end here without effect.
    if (menu == nullptr || event.kind != InputEvent::Kind::key) return;
    switch (event.code) {
    case keys::up:
    case keys::down: menu->moveHighlight(event.code == keys::up); break;
    case keys::home:
    case keys::end:
        // Forgets the current item so that the move starts from -1: Home then moves as Down does,
        // and End as Up does.
        menu->highlighted = -1;
        menu->moveHighlight(event.code == keys::end);
        break;
    case keys::enter:
    case keys::keypadEnter:
    case keys::space: window.chooseFromMenu(menu->highlighted); break;
    case keys::escape: window.closeMenu(); break;
    default: break;
    }
}

}  // namespace toolkit
