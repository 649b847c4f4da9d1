// The window's life: opens it, shows it with its first frame already right,
// sleeps until something happens, draws, and closes. With windowFrame.cpp the
// only code that drives GLFW and Dear ImGui.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../desktop/colorScheme.hpp"
#include "../focusChain.hpp"
#include "../window.hpp"
#include "accessibleWindow.hpp"
#include "contextCreation.hpp"
#include "eventWait.hpp"
#include "theme.hpp"
#include "windowFont.hpp"
#include "windowFrame.hpp"
#include "windowInput.hpp"

namespace toolkit {

namespace {

// ImGui shows some changes a frame late (a click's effect, a popup's first
// size), so each wake-up draws a few frames before sleeping again.
constexpr int framesPerWakeUp = 3;
// The desktop's light or dark preference comes a few ms after the window is
// made (measured 1 to 14); the first frame waits this long at most for it.
constexpr std::chrono::milliseconds firstLookWait{50};

std::string lastGlfwError = "unknown error";

void rememberGlfwError(int, const char* description) { lastGlfwError = description; }

void setUpImGui(GLFWwindow* window, desktop::ColorScheme scheme, float scale, const imgui::WindowFont& font) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext(font.atlas.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program keeps no state between runs
    io.LogFilename = nullptr;
    io.FontGlobalScale = font.globalScale;
    imgui::applyLook(scheme);
    ImGui::GetStyle().ScaleAllSizes(scale);

    // Input reaches ImGui through WindowInput, not the backend's callbacks.
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL2_Init();
}

// The screen's scale (Xft.dpi / 96 on X11), never below 1.
float screenScale() {
    float scaleX = 1.0f;
    float scale = 1.0f;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorContentScale(monitor, &scaleX, &scale);
    return std::max(scale, 1.0f);
}

void tearDownImGui() {
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

}  // namespace

std::optional<std::string> Window::showAndRun() {
    // First, so that GLib connects to the bus while the window is made.
    desktop::ColorSchemeWatch colorScheme;
    glfwSetErrorCallback(rememberGlfwError);
    if (glfwInit() == GLFW_FALSE) return lastGlfwError;
    const float scale = screenScale();
    auto fontLoading = imgui::loadWindowFont(scale);

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, title_.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, title_.c_str());
    GLFWwindow* window = imgui::createWindow(400, 300, title_.c_str());
    // Outlives the ImGui context, which only borrows it.
    const imgui::WindowFont font = fontLoading.get();
    if (window == nullptr) {
        glfwTerminate();
        return lastGlfwError;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    setUpImGui(window, colorScheme.current(), scale, font);
    colorScheme.onChange(imgui::applyLook);
    colorScheme.awaitAnswer(firstLookWait);

    {
        imgui::WindowInput input(window);
        imgui::EventWait events(glfwGetX11Display());
        imgui::FrameLoop state;
        imgui::AccessibleWindow accessible(window, *this, state.frame);
        // A screen reader hears every key first and may keep it for itself.
        input.setKeyFilter([&accessible](const InputEvent& key) { return accessible.keyTaken(key); });
        if (focused_ == nullptr && content_ != nullptr) focused_ = nextInFocusChain(*content_, nullptr, false);

        state.natural = imgui::naturalSize(content_);
        glfwSetWindowSize(window, state.natural.width, state.natural.height);
        // Drawn while still hidden: the buffer takes the new size at this swap,
        // and the focused entry is editing by the last of these frames, so the
        // first frame on screen is already the right one.
        for (int frame = 1; frame < framesPerWakeUp; ++frame) {
            imgui::layOutFrame(window, *this, input, state);
            ImGui::EndFrame();
        }
        imgui::drawFrame(window, *this, input, state);
        glfwShowWindow(window);
        state.shown = true;
        accessible.start(application_);

        const auto uiQueue = application_.uiQueue();
        uiQueue->setWaker(imgui::EventWait::wake);

        int framesLeft = framesPerWakeUp;
        while (!glfwWindowShouldClose(window)) {
            if (framesLeft == 0 && !input.waiting()) events.wait(imgui::sleepLimit(state));
            glfwPollEvents();
            events.dispatchReady();
            // Counted from the last input or task, not the wake-up: a click that comes
            // in during the last frame still gets the frames it needs to take effect.
            const bool inputArrived = input.takeArrived();
            if (inputArrived) state.lastInputAt = glfwGetTime();
            if (uiQueue->runPending() > 0 || inputArrived || input.waiting() || accessible.takeChanged() ||
                framesLeft == 0)
                framesLeft = framesPerWakeUp;
            imgui::drawFrame(window, *this, input, state);
            accessible.update();
            --framesLeft;
        }

        // After this no background task can wake a window system that is gone.
        uiQueue->close();
    }
    tearDownImGui();
    glfwDestroyWindow(window);
    glfwTerminate();
    return std::nullopt;
}

}  // namespace toolkit
