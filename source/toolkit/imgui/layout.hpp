// Measures a widget tree and places its controls with Dear ImGui, inside an
// ImGui window and frame; controlDrawing draws each one. Sizes are in ImGui's
// units (the window's screen coordinates).
#pragma once

#include <imgui.h>

#include "frameState.hpp"
#include "toolkit/widgets/widget.hpp"

namespace toolkit::imgui {

// The narrowest the widget can be with nothing cut off (labels may wrap).
float minimumWidth(Widget& widget);

// The width at which nothing wraps.
float preferredWidth(Widget& widget);

// The height the widget needs at the given width, with spacers at 0.
float heightAt(Widget& widget, float width);

// Draws the widget in the rectangle whose top-left corner is given in window
// coordinates, with a ring around the focused control.
void draw(Widget& widget, ImVec2 topLeft, ImVec2 size, FrameState& state);

}  // namespace toolkit::imgui
