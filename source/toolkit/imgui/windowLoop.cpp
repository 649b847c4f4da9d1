// The only code that talks to GLFW, OpenGL and Dear ImGui: opens the window,
// sleeps until something happens, and draws the widget tree.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "../copyable.hpp"
#include "../desktop/colorScheme.hpp"
#include "../focusChain.hpp"
#include "../keyboardCommands.hpp"
#include "../window.hpp"
#include "accessibleWindow.hpp"
#include "contextCreation.hpp"
#include "windowFont.hpp"
#include "eventWait.hpp"
#include "layout.hpp"
#include "theme.hpp"
#include "windowInput.hpp"

namespace toolkit {

namespace {

// ImGui shows some changes a frame late (a click's effect, a popup's first
// size), so each wake-up draws a few frames before sleeping again.
constexpr int framesPerWakeUp = 3;
// The caret blinks for a while after the last input, then stays lit, so an
// idle window with an entry in editing stops waking up.
constexpr double caretBlinkForSeconds = 10.0;
// ImGui's caret cycle: lit for the first 0.8 s of every 1.2 s.
constexpr double caretCycleSeconds = 1.2;
constexpr double caretLitSeconds = 0.8;
// The focused control may stay unready for keys this many frames at most,
// so typing can never be held back for good.
constexpr int keyboardWaitFrames = 8;
// The desktop's light or dark preference comes a few ms after the window is
// made (measured 1 to 14); the first frame waits this long at most for it.
constexpr std::chrono::milliseconds firstLookWait{50};

static_assert(keys::space == GLFW_KEY_SPACE && keys::enter == GLFW_KEY_ENTER && keys::tab == GLFW_KEY_TAB &&
              keys::keypadEnter == GLFW_KEY_KP_ENTER && keys::shiftModifier == GLFW_MOD_SHIFT);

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
// True when it was.
bool keepContentWhole(GLFWwindow* window, Widget& content, windowSize natural, windowSize& limits) {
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
    if (width >= minimum.width && height >= minimum.height) return false;
    glfwSetWindowSize(window, std::max(width, minimum.width), std::max(height, minimum.height));
    return true;
}

// What the loop keeps between frames.
struct loopState {
    imgui::FrameState frame;
    windowSize natural;
    windowSize limits;
    int unreadyFrames = 0;
    double lastInputAt = 0;
    bool shown = false;
};

// True when the window had to grow first: this frame was laid out for the old size.
bool drawContent(GLFWwindow* window, Window& owner, loopState& state) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##content", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    bool grown = false;
    if (Widget* content = owner.content()) {
        grown = keepContentWhole(window, *content, state.natural, state.limits);
        const ImVec2 padding = ImGui::GetStyle().WindowPadding;
        if (owner.focusedWidget() != state.frame.focused) state.frame.selectAllIn = owner.focusedWidget();
        state.frame.focused = owner.focusedWidget();
        // GLFW gives the window the keyboard as it shows it, so the hidden frames
        // are drawn as the window will look then.
        state.frame.windowFocused = !state.shown || glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
        state.frame.takenByPointer = nullptr;
        state.frame.keyboardReady = true;
        imgui::draw(*content, padding,
                    ImVec2(io.DisplaySize.x - 2 * padding.x, io.DisplaySize.y - 2 * padding.y), state.frame);
        if (state.frame.takenByPointer != nullptr) owner.setFocus(state.frame.takenByPointer);
        // An entry in editing keeps Ctrl+C for its own selection.
        if (!io.WantTextInput && io.KeyCtrl && ImGui::IsKeyPressed(GLFW_KEY_C, false)) {
            const std::string copyable = copyableText(*content);
            if (!copyable.empty()) ImGui::SetClipboardText(copyable.c_str());
        }
    }
    ImGui::End();
    return grown;
}

// Input for the frame, then its widgets; true when the window had to grow
// first, so that the frame was laid out for a size the window no longer has.
bool layOutFrame(GLFWwindow* window, Window& owner, imgui::WindowInput& input, loopState& state) {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    state.unreadyFrames = state.frame.keyboardReady ? 0 : state.unreadyFrames + 1;
    const auto isCommand = [&owner](const InputEvent& event) {
        return isKeyboardCommand(event, owner.focusedWidget());
    };
    const auto runCommand = [&owner](const InputEvent& event) { runKeyboardCommand(event, owner); };
    input.feedFrame(state.frame.keyboardReady || state.unreadyFrames > keyboardWaitFrames, isCommand, runCommand);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigInputTextCursorBlink = glfwGetTime() - state.lastInputAt < caretBlinkForSeconds;
    ImGui::NewFrame();
    return drawContent(window, owner, state);
}

void render(GLFWwindow* window) {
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

// A frame laid out before the window grew is dropped and laid out again, so
// the window never shows content drawn for its old size.
void drawFrame(GLFWwindow* window, Window& owner, imgui::WindowInput& input, loopState& state) {
    if (layOutFrame(window, owner, input, state)) {
        ImGui::EndFrame();
        layOutFrame(window, owner, input, state);
    }
    render(window);
}

// Measuring text needs a frame with the font in place, so the first size is
// found in a frame that is never shown.
windowSize naturalSize(Widget* content) {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    windowSize size = contentToWindow(200, 100);
    if (content != nullptr) {
        const float width = imgui::preferredWidth(*content);
        size = contentToWindow(width, imgui::heightAt(*content, width));
    }
    ImGui::EndFrame();
    return size;
}

// How long the loop may sleep: until the caret next changes while it blinks
// (or stops blinking), else until something happens.
std::optional<double> sleepLimit(const loopState& state) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.WantTextInput || !io.ConfigInputTextCursorBlink) return std::nullopt;
    const double untilSteady = caretBlinkForSeconds - (glfwGetTime() - state.lastInputAt);
    double untilToggle = caretLitSeconds;
    if (const ImGuiInputTextState* editing = ImGui::GetInputTextState(ImGui::GetActiveID())) {
        const double phase = std::fmod(std::max(0.0, static_cast<double>(editing->CursorAnim)), caretCycleSeconds);
        untilToggle = phase <= caretLitSeconds ? caretLitSeconds - phase : caretCycleSeconds - phase;
    }
    return std::max(0.0, std::min(untilSteady, untilToggle)) + 0.001;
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
        loopState state;
        imgui::AccessibleWindow accessible(window, *this, state.frame);
        // A screen reader hears every key first and may keep it for itself.
        input.setKeyFilter([&accessible](const InputEvent& key) { return accessible.keyTaken(key); });
        if (focused_ == nullptr && content_ != nullptr) focused_ = nextInFocusChain(*content_, nullptr, false);

        state.natural = naturalSize(content_);
        glfwSetWindowSize(window, state.natural.width, state.natural.height);
        // Drawn while still hidden: the buffer takes the new size at this swap,
        // and the focused entry is editing by the last of these frames, so the
        // first frame on screen is already the right one.
        for (int frame = 1; frame < framesPerWakeUp; ++frame) {
            layOutFrame(window, *this, input, state);
            ImGui::EndFrame();
        }
        drawFrame(window, *this, input, state);
        glfwShowWindow(window);
        state.shown = true;
        accessible.start(application_);

        const auto uiQueue = application_.uiQueue();
        uiQueue->setWaker(imgui::EventWait::wake);

        int framesLeft = framesPerWakeUp;
        while (!glfwWindowShouldClose(window)) {
            if (framesLeft == 0 && !input.waiting()) events.wait(sleepLimit(state));
            glfwPollEvents();
            events.dispatchReady();
            accessible.update();
            // Counted from the last input or task, not the wake-up: a click that comes
            // in during the last frame still gets the frames it needs to take effect.
            const bool inputArrived = input.takeArrived();
            if (inputArrived) state.lastInputAt = glfwGetTime();
            if (uiQueue->runPending() > 0 || inputArrived || input.waiting() || accessible.takeChanged() ||
                framesLeft == 0)
                framesLeft = framesPerWakeUp;
            drawFrame(window, *this, input, state);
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
