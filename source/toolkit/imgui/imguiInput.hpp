// The window's input events as Dear ImGui is told them, one at a time, in the
// order they came. What ImGui forgets on its own is told again here.
#pragma once

#include <cfloat>

#include "toolkit/input/inputTrickle.hpp"

namespace toolkit::imgui {

class ImGuiInput {
public:
    // Into the current ImGui context's queue, for its next frame.
    void apply(const InputEvent& event);

private:
    bool isRedo() const;  // Ctrl+Shift and nothing else held
    bool eitherDown(int leftKey, int rightKey) const;  // a modifier, by its two GLFW keys

    bool modifiersDown_[8] = {};  // GLFW's eight modifier keys, in its order
    // Where the pointer was last seen, and whether ImGui has dropped it since.
    float pointerX_ = -FLT_MAX;  // ImGui's "no pointer"
    float pointerY_ = -FLT_MAX;
    bool pointerForgotten_ = false;
};

}  // namespace toolkit::imgui
