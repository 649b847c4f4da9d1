// The only code that talks to GLFW, OpenGL and Dear ImGui: opens the window,
// sleeps until something happens, and draws the widget tree.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../window.hpp"
#include "contextCreation.hpp"
#include "desktopFont.hpp"
#include "inputEvents.hpp"
#include "layout.hpp"

namespace toolkit {

namespace {

constexpr float basePixelSize = 16.0f;
// ImGui shows some changes a frame late (a click's effect, a popup's first
// size), so each wake-up draws a few frames before sleeping again.
constexpr int framesPerWakeUp = 3;
// While an entry has the keyboard focus, wake to blink its caret.
constexpr double caretBlinkSeconds = 0.5;

std::string lastGlfwError = "unknown error";

void rememberGlfwError(int, const char* description) { lastGlfwError = description; }

void setUpImGui(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program keeps no state between runs
    io.LogFilename = nullptr;

    float scaleX = 1.0f;
    float scale = 1.0f;
    glfwGetWindowContentScale(window, &scaleX, &scale);
    scale = std::max(scale, 1.0f);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScaleAllSizes(scale);

    const float pixelSize = std::round(basePixelSize * scale);
    const auto fontPath = imgui::findSansSerifFont();
    if (!fontPath || io.Fonts->AddFontFromFileTTF(fontPath->c_str(), pixelSize) == nullptr) {
        // The built-in font is small, so it is scaled up rather than shown at 13 px.
        ImFontConfig builtIn;
        builtIn.SizePixels = std::round(13.0f * scale);
        io.Fonts->AddFontDefault(&builtIn);
        io.FontGlobalScale = pixelSize / builtIn.SizePixels;
    }

    imgui::watchInputBeforeBackend(window);
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    imgui::watchKeysAfterBackend(window);
    ImGui_ImplOpenGL2_Init();
}

void tearDownImGui() {
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

struct windowSize {
    int width = 0;
    int height = 0;
    bool operator==(const windowSize&) const = default;
};

windowSize contentToWindow(float width, float height) {
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    return {static_cast<int>(std::ceil(width + 2 * padding.x)),
            static_cast<int>(std::ceil(height + 2 * padding.y))};
}

// The window never gets smaller than the size it opened at, nor than its content
// needs now (a long result widens it, wrapping makes it taller). A window already
// too small is grown, since without a window manager nothing else enforces limits.
void keepContentWhole(GLFWwindow* window, Widget& content, windowSize natural, windowSize& limits) {
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    const float minimumContentWidth = imgui::minimumWidth(content);
    const int minimumWidth = std::max(contentToWindow(minimumContentWidth, 0).width, natural.width);
    // Measured at the width the window has once it is grown, so wrapping is not overstated.
    const float padding = 2 * ImGui::GetStyle().WindowPadding.x;
    const float contentWidth = static_cast<float>(std::max(width, minimumWidth)) - padding;
    const windowSize minimum{minimumWidth,
                             std::max(contentToWindow(0, imgui::heightAt(content, contentWidth)).height,
                                      natural.height)};
    if (minimum != limits) {
        glfwSetWindowSizeLimits(window, minimum.width, minimum.height, GLFW_DONT_CARE, GLFW_DONT_CARE);
        limits = minimum;
    }
    if (width < minimum.width || height < minimum.height)
        glfwSetWindowSize(window, std::max(width, minimum.width), std::max(height, minimum.height));
}

void beginFrame() {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void drawFrame(GLFWwindow* window, Widget* content, windowSize natural, windowSize& limits) {
    beginFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##content", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (content != nullptr) {
        keepContentWhole(window, *content, natural, limits);
        const ImVec2 padding = ImGui::GetStyle().WindowPadding;
        imgui::draw(*content, padding,
                    ImVec2(io.DisplaySize.x - 2 * padding.x, io.DisplaySize.y - 2 * padding.y));
    }
    ImGui::End();
    ImGui::Render();

    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
}

// Measuring text needs a frame with the font in place, so the first size is
// found in a frame that is never shown.
windowSize naturalSize(Widget* content) {
    beginFrame();
    windowSize size = contentToWindow(200, 100);
    if (content != nullptr) {
        const float width = imgui::preferredWidth(*content);
        size = contentToWindow(width, imgui::heightAt(*content, width));
    }
    ImGui::EndFrame();
    return size;
}

}  // namespace

std::optional<std::string> Window::showAndRun() {
    glfwSetErrorCallback(rememberGlfwError);
    if (glfwInit() == GLFW_FALSE) return lastGlfwError;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, title_.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, title_.c_str());
    GLFWwindow* window = imgui::createWindow(400, 300, title_.c_str());
    if (window == nullptr) {
        glfwTerminate();
        return lastGlfwError;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    setUpImGui(window);

    const windowSize first = naturalSize(content_);
    glfwSetWindowSize(window, first.width, first.height);
    glfwShowWindow(window);

    const auto uiQueue = application_.uiQueue();
    uiQueue->setWaker([] { glfwPostEmptyEvent(); });

    windowSize limits;
    int framesLeft = framesPerWakeUp;
    while (!glfwWindowShouldClose(window)) {
        if (framesLeft == 0) {
            if (ImGui::GetIO().WantTextInput) glfwWaitEventsTimeout(caretBlinkSeconds);
            else glfwWaitEvents();
            framesLeft = framesPerWakeUp;
        } else {
            glfwPollEvents();
        }
        // Counted from the last input or task, not the wake-up: a click that comes
        // in during the last frame still gets the frames it needs to take effect.
        const bool inputArrived = imgui::takeInputArrived();
        if (uiQueue->runPending() > 0 || inputArrived) framesLeft = framesPerWakeUp;
        drawFrame(window, content_, first, limits);
        imgui::releaseHeldKeys(window);
        --framesLeft;
    }

    // After this no background task can wake a window system that is gone.
    uiQueue->close();
    tearDownImGui();
    glfwDestroyWindow(window);
    glfwTerminate();
    return std::nullopt;
}

}  // namespace toolkit
