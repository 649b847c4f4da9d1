// The clipboard as the entries paste from it: the window system's, through
// ImGui's GLFW backend, with a text of several lines cut to its first line
// (toolkit/pastedText.hpp).
#pragma once

namespace toolkit::imgui {

// After the backend has set up ImGui's clipboard functions.
void pasteFirstLinesOnly();

}  // namespace toolkit::imgui
