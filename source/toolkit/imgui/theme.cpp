#include "theme.hpp"

#include <imgui.h>

namespace toolkit::imgui {

void applyLook(desktop::ColorScheme scheme) {
    ImVec4* colors = ImGui::GetStyle().Colors;
    if (scheme == desktop::ColorScheme::light) {
        ImGui::StyleColorsLight();
        // Placeholders: ImGui's grey is 2.9:1 on the white entry.
        colors[ImGuiCol_TextDisabled] = ImVec4(0.40f, 0.40f, 0.40f, 1.00f);
        // The focus ring: ImGui's translucent blue is 2.2:1 on the window.
        colors[ImGuiCol_NavHighlight] = ImVec4(0.10f, 0.40f, 0.85f, 1.00f);
    } else {
        ImGui::StyleColorsDark();
        // Placeholders: ImGui's grey is 3.4:1 on the entry.
        colors[ImGuiCol_TextDisabled] = ImVec4(0.65f, 0.65f, 0.65f, 1.00f);
        // Hovered and pressed buttons: white on ImGui's bright blues is 3:1
        // and 3.6:1; these keep the hue, darker.
        colors[ImGuiCol_ButtonHovered] = ImVec4(0.18f, 0.42f, 0.78f, 1.00f);
        colors[ImGuiCol_ButtonActive] = ImVec4(0.10f, 0.36f, 0.70f, 1.00f);
    }
}

}  // namespace toolkit::imgui
