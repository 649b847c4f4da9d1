// Opens the accessibility module and starts the layer from it; the program's
// side of accessibilityModule.hpp.
#pragma once

#include <memory>

#include "accessibility.hpp"

namespace toolkit::atk {

// Accessibility::start, through the module. A module that is missing or will
// not load is said once on stderr, and the window goes on without the layer.
// The module stays loaded until the process ends: the bridge keeps its
// objects, types and threads for as long.
std::unique_ptr<Accessibility> loadAccessibility(Application& application, Window& window, WindowAccess& access);

}  // namespace toolkit::atk
