// The accessibility layer is built as a module of its own, which the window
// opens once its first picture is up: ATK, its bridge and libdbus bring a dozen
// libraries that nobody should wait for before the window shows.
//
// The module holds the layer's own code only; what it uses of the widget layer
// it takes from the program, which exports it (see digitshifter_window_program).
#pragma once

#include "accessibility.hpp"

namespace toolkit::atk {

// The module's one entry: Accessibility::start, as a plain function. The
// caller owns what it returns (nullptr when start gives nothing).
using StartAccessibility = Accessibility* (*)(Application& application, Window& window, WindowAccess& access);

inline constexpr const char* startAccessibilitySymbol = "digitshifterStartAccessibility";

// The file's name, next to the program in a build tree and in the package's
// private library folder when installed.
inline constexpr const char* accessibilityModuleName = "digitshifter-accessibility.so";

}  // namespace toolkit::atk
