// Keys the widget layer answers itself, before the drawing library sees them:
// Tab and Shift+Tab move the keyboard focus through every control (the
// drawing library would move it between entries only), Enter presses the
// focused button or activates the focused entry, Space presses the focused
// button.
#pragma once

#include "inputTrickle.hpp"
#include "widget.hpp"

namespace toolkit {

// Key codes and modifier flags as the window system layer numbers them.
namespace keys {
constexpr int space = 32;
constexpr int enter = 257;
constexpr int tab = 258;
constexpr int keypadEnter = 335;
constexpr int shiftModifier = 0x1;
}  // namespace keys

class Window;

bool isKeyboardCommand(const InputEvent& event, Widget* focused);

// Carries out the command on the window's widgets.
void runKeyboardCommand(const InputEvent& event, Window& window);

}  // namespace toolkit
