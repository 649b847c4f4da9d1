// Draws one control with Dear ImGui where the layout placed it: a label, an
// entry (its editing, caret, selection, menu and pastes) or a button, with a
// ring around the focused one.
#pragma once

#include <imgui.h>

#include "frameState.hpp"
#include "toolkit/widgets/button.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/label.hpp"

namespace toolkit::imgui {

void drawLabel(Label& label, ImVec2 topLeft, ImVec2 size, FrameState& state);
void drawEntry(Entry& entry, ImVec2 topLeft, ImVec2 size, FrameState& state);
void drawButton(Button& button, ImVec2 topLeft, ImVec2 size, FrameState& state);

}  // namespace toolkit::imgui
