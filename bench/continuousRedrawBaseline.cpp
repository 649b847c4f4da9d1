// The usual Dear ImGui example loop, for comparison only: it polls and redraws
// every frame whether or not anything happened, with a similar window content.
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <initializer_list>

#include "imguiFrame.hpp"

int main() {
    if (glfwInit() == GLFW_FALSE) return 1;
    GLFWwindow* window = glfwCreateWindow(353, 234, "continuous redraw", nullptr, nullptr);
    if (window == nullptr) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL2_Init();

    while (!glfwWindowShouldClose(window)) {
        glfwPollEvents();
        bench::beginImGuiFrame("##content");
        for (const char* text : {"Errors will appear here", "Current Values", "X: 1", "N: 1"})
            ImGui::TextUnformatted(text);
        ImGui::Button("Run", ImVec2(-1, 0));
        ImGui::TextUnformatted("Result will appear here");
        bench::drawImGuiFrame(window, 0.0f);
        glfwSwapBuffers(window);
    }
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwTerminate();
    return 0;
}
