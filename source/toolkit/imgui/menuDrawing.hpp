// The window's popup menu on screen: ImGui's own window on top of the
// content, whose clicks choose an item or, elsewhere, close it; and the
// chosen command carried out on the menu's owner.
#pragma once

#include "frameState.hpp"
#include "toolkit/widgets/window.hpp"

namespace toolkit::imgui {

// Opens the menu that the frame's controls asked for, draws the open one
// (moved to fit in the window) and carries out a choice made from it.
void showMenu(Window& owner, FrameState& state);

}  // namespace toolkit::imgui
