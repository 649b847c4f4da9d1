// Keys the widget layer answers itself, before the drawing library sees them:
// Tab and Shift+Tab move the keyboard focus through every control (the
// drawing library would move it between entries only), Enter presses the
// focused button or activates the focused entry, Space presses the focused
// button, and Ctrl+Q and Ctrl+W close the window, as on the rest of the
// desktop. Letters are those the keyboard layout puts on the keys.
#pragma once

#include "inputTrickle.hpp"
#include "toolkit/widgets/widget.hpp"

namespace toolkit {

// Key codes and modifier flags as the window system layer numbers them.
namespace keys {
constexpr int space = 32;
constexpr int enter = 257;
constexpr int tab = 258;
constexpr int keypadEnter = 335;
constexpr int escape = 256;
constexpr int down = 264;
constexpr int up = 265;
constexpr int home = 268;
constexpr int end = 269;
constexpr int q = 81;
constexpr int w = 87;
constexpr int shiftModifier = 0x1;
constexpr int controlModifier = 0x2;
constexpr int altModifier = 0x4;
constexpr int superModifier = 0x8;
}  // namespace keys

class Window;

bool isKeyboardCommand(const InputEvent& event, Widget* focused);

// Carries out the command on the window's widgets.
void runKeyboardCommand(const InputEvent& event, Window& window);

// While a menu is open it takes every key press and typed character: the
// arrows, Home and End move its highlight, Enter and Space choose, Escape
// closes it, and the rest do nothing. Releases still go on, so that no key
// pressed before it opened stays down.
bool isMenuCommand(const InputEvent& event);
void runMenuCommand(const InputEvent& event, Window& window);

}  // namespace toolkit
