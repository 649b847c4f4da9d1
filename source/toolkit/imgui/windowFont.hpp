// The window's font, found through fontconfig and rasterised on a thread of
// its own while the window and its OpenGL context are made (Mesa takes far
// longer over those), so start-up waits for neither one after the other.
#pragma once

#include <imgui.h>

#include <future>
#include <memory>

namespace toolkit::imgui {

struct WindowFont {
    std::unique_ptr<ImFontAtlas> atlas;  // built; hand it to ImGui::CreateContext
    float globalScale = 1.0f;            // drawn at this times the size it is made at
};

// Text at 16 px times layoutScale, made at 16 px times rasterScale, in the
// desktop's sans-serif font (ImGui's built-in one when there is none it can read).
std::future<WindowFont> loadWindowFont(float layoutScale, float rasterScale);

}  // namespace toolkit::imgui
