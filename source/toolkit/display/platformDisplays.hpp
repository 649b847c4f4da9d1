// The display servers' own halves of DisplayServer, each made once GLFW has
// started on it.
#pragma once

#include <memory>

#include "displayServer.hpp"

namespace toolkit::display {

std::unique_ptr<DisplayServer> makeX11Display();
std::unique_ptr<DisplayServer> makeWaylandDisplay();

// The primary monitor's content scale, 1 when GLFW knows no monitor.
float primaryMonitorScale();

// Call before GLFW starts on Wayland: its own timers are told apart from those before.
void rememberTimersBeforeGlfw();

}  // namespace toolkit::display
