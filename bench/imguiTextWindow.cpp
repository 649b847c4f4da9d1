// A baseline for the window's start-up that any ImGui program pays: GLFW, the
// program's own context creation, Dear ImGui with DejaVu Sans loaded from a
// fixed path, and five lines of text, drawn while hidden, then shown. Unlike a
// window that only clears, its first frame makes llvmpipe compile the pipeline
// for textured, blended triangles. After that it sleeps, and draws again only
// on a refresh or an input.
// Usage: imguiTextWindow [--size WIDTHxHEIGHT]
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "baselineWindow.hpp"
#include "imguiFrame.hpp"

namespace {

// The font and size the program draws with; an ordinary program names the file.
constexpr const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float fontPixels = 16.0f;

int framesLeft = 0;

// A refresh needs the picture again; ImGui shows what an input changed in the
// frame after the one that read it.
void refresh() { framesLeft = std::max(framesLeft, 1); }
void wake() { framesLeft = 2; }

void drawFrame(GLFWwindow* window) {
    bench::beginImGuiFrame("##text");
    for (const char* line : {"First line of text", "Second line", "Third line", "Fourth line", "Fifth line"})
        ImGui::TextUnformatted(line);
    bench::drawImGuiFrame(window, 0.06f);
    glfwSwapBuffers(window);
    STARTUP_MARK("buffers swapped");
}

}  // namespace

int main(int argc, char** argv) {
    int width = 400;
    int height = 300;
    for (int index = 1; index < argc; ++index) {
        if (!bench::readSize(argc, argv, index, width, height)) {
            std::fputs("usage: imguiTextWindow [--size WIDTHxHEIGHT]\n", stderr);
            return 2;
        }
    }
    GLFWwindow* window = bench::openHiddenWindow(width, height, "ImGui text window");
    if (window == nullptr) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    // Installed before ImGui's, which calls them after its own.
    glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { refresh(); });
    glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { wake(); });
    glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) { wake(); });
    glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) { wake(); });
    glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { wake(); });
    glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { wake(); });
    glfwSetKeyCallback(window, [](GLFWwindow*, int, int, int, int) { wake(); });
    glfwSetCharCallback(window, [](GLFWwindow*, unsigned int) { wake(); });

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    // ImGui asserts on a missing file; the built-in font stands in then.
    if (access(fontPath, R_OK) != 0 || io.Fonts->AddFontFromFileTTF(fontPath, fontPixels) == nullptr)
        io.Fonts->AddFontDefault();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL2_Init();
    STARTUP_MARK("imgui set up");

    // Drawn before the show, as the program does, so the first picture is the text.
    drawFrame(window);
    glfwShowWindow(window);
    STARTUP_MARK("window shown");
    while (!glfwWindowShouldClose(window)) {
        glfwWaitEvents();
        // A wake-up with no refresh or input behind it (on Wayland, the
        // compositor's answer to a frame) draws nothing.
        for (; framesLeft > 0; --framesLeft) drawFrame(window);
    }
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
