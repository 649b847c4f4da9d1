// The frame of the ImGui baseline windows: one undecorated ImGui window over
// the whole GLFW window, drawn on a cleared background.
#pragma once

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include "clearWindow.hpp"

namespace bench {

// Starts the frame; the caller adds the content and calls drawImGuiFrame.
inline void beginImGuiFrame(const char* name) {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration);
}

// Ends the frame and draws it into the back buffer; the caller swaps.
inline void drawImGuiFrame(GLFWwindow* window, float gray) {
    ImGui::End();
    ImGui::Render();
    clearWindow(window, gray);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace bench
