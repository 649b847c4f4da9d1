// GLFW's keys as the window hands them to ImGui. GLFW numbers a key by its
// place on a US keyboard; shortcuts go by the letter the active layout puts
// on it, as on the rest of the desktop, and by its place only where the
// layout has no Latin letter there (Cyrillic, Greek).
#pragma once

#include <imgui.h>

namespace toolkit::imgui {

// The key named by the character that the active layout puts on it (the key
// where US has Q is GLFW_KEY_A on a French keyboard); with NumLock off, the
// keypad's navigation keys become their main-block twins. The layout is asked
// at each key, so a switch counts at once.
int keyAsTyped(int key, int scancode, int mods);

ImGuiKey imguiKey(int key);

bool isModifierKey(int key);

}  // namespace toolkit::imgui
