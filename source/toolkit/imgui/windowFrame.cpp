#include "windowFrame.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "layout.hpp"
#include "menuDrawing.hpp"
#include "toolkit/input/copyable.hpp"
#include "toolkit/input/keyboardCommands.hpp"
#include "toolkit/startupMarks.hpp"
#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit::imgui {

namespace {

// The caret blinks for a while after the last input, then stays lit, so an
// idle window with an entry in editing stops waking up.
constexpr double caretBlinkForSeconds = 10.0;
// ImGui's caret cycle: lit for the first 0.8 s of every 1.2 s.
constexpr double caretCycleSeconds = 1.2;
constexpr double caretLitSeconds = 0.8;
// The focused control may stay unready for keys this many frames at most,
// so typing can never be held back for good.
constexpr int keyboardWaitFrames = 8;

static_assert(keys::space == GLFW_KEY_SPACE && keys::enter == GLFW_KEY_ENTER && keys::tab == GLFW_KEY_TAB &&
              keys::keypadEnter == GLFW_KEY_KP_ENTER && keys::shiftModifier == GLFW_MOD_SHIFT &&
              keys::escape == GLFW_KEY_ESCAPE && keys::up == GLFW_KEY_UP && keys::down == GLFW_KEY_DOWN &&
              keys::home == GLFW_KEY_HOME && keys::end == GLFW_KEY_END && keys::q == GLFW_KEY_Q &&
              keys::w == GLFW_KEY_W && keys::controlModifier == GLFW_MOD_CONTROL &&
              keys::altModifier == GLFW_MOD_ALT && keys::superModifier == GLFW_MOD_SUPER);

bool isEntry(Widget* widget) {
    bool entry = false;
    if (widget != nullptr) visitWidget(*widget, overloaded{[&](Entry&) { entry = true; }, [](auto&) {}});
    return entry;
}

WindowSize contentToWindow(float width, float height) {
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    return {static_cast<int>(std::ceil(width + 2 * padding.x)),
            static_cast<int>(std::ceil(height + 2 * padding.y))};
}

// The window never gets smaller than the size it opened at, nor than its content
// needs now (a long result widens it, wrapping makes it taller). A window already
// too small is grown, since without a window manager nothing else enforces limits.
// True when it was.
bool keepContentWhole(GLFWwindow* window, Widget& content, WindowSize natural, WindowSize& limits) {
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    const float minimumContentWidth = minimumWidth(content);
    const int minimumWidth = std::max(contentToWindow(minimumContentWidth, 0).width, natural.width);
    // Measured at the width the window has once it is grown, so wrapping is not overstated.
    const float padding = 2 * ImGui::GetStyle().WindowPadding.x;
    const float contentWidth = static_cast<float>(std::max(width, minimumWidth)) - padding;
    const WindowSize minimum{minimumWidth,
                             std::max(contentToWindow(0, heightAt(content, contentWidth)).height,
                                      natural.height)};
    if (minimum != limits) {
        glfwSetWindowSizeLimits(window, minimum.width, minimum.height, GLFW_DONT_CARE, GLFW_DONT_CARE);
        limits = minimum;
    }
    if (width >= minimum.width && height >= minimum.height) return false;
    glfwSetWindowSize(window, std::max(width, minimum.width), std::max(height, minimum.height));
    return true;
}

bool clickedNow() {
    bool clicked = false;
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) clicked = clicked || ImGui::IsMouseClicked(button);
    return clicked;
}

// Whether the window has the keyboard: asked of the X server, which tells of
// a new focus before the events that came with it are read, only together
// with them.
bool windowActive(GLFWwindow* window, const WindowInput& input, const FrameLoop& loop) {
    if (!loop.shown) return true;  // drawn as the window will look when shown
    return input.focusedByEvents() && glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
}

// The click that activates the window must act, as on the rest of the
// desktop. As the window gets the keyboard back, the focused entry asks ImGui
// for it again (it stops editing while the window is inactive); granted a
// frame later, that request would take the active item from the control the
// click goes to, and the click would be lost. The window manager sends the
// focus just before the click or with it, so:
// - in the frame of a click with nothing editing, the click alone decides
//   where the focus goes: no entry asks for the keyboard in it;
// - a request from the frame before is dropped when a click comes now.
bool keyboardForEntries(bool active) { return active && !(clickedNow() && ImGui::GetActiveID() == 0); }

void dropFocusRequestOnClick() {
    if (!clickedNow()) return;
    ImGuiContext& context = *ImGui::GetCurrentContext();
    context.NavActivateId = context.NavActivateDownId = context.NavActivatePressedId = 0;
    context.NavActivateFlags = ImGuiActivateFlags_None;
}

// True when the window had to grow first: this frame was laid out for the old size.
bool drawContent(GLFWwindow* window, const WindowInput& input, Window& owner, FrameLoop& loop) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##content", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    bool grown = false;
    if (Widget* content = owner.content()) {
        grown = keepContentWhole(window, *content, loop.natural, loop.limits);
        const ImVec2 padding = ImGui::GetStyle().WindowPadding;
        if (owner.focusedWidget() != loop.frame.focused) loop.frame.selectAllIn = owner.focusedWidget();
        loop.frame.focused = owner.focusedWidget();
        loop.frame.windowActive = windowActive(window, input, loop);
        loop.frame.windowFocused = keyboardForEntries(loop.frame.windowActive);
        dropFocusRequestOnClick();
        loop.frame.takenByPointer = nullptr;
        loop.frame.selection.clear();
        loop.frame.middleClicked = nullptr;
        loop.frame.keyboardReady = true;
        loop.frame.contentDrawList = ImGui::GetWindowDrawList();
        loop.frame.drawnRanges.clear();
        draw(*content, padding,
                    ImVec2(io.DisplaySize.x - 2 * padding.x, io.DisplaySize.y - 2 * padding.y), loop.frame);
        if (loop.frame.takenByPointer != nullptr) owner.setFocus(loop.frame.takenByPointer);
        // A right click on an entry gives it the keyboard too, as the menu acts on it.
        if (loop.frame.menuAsked && isEntry(loop.frame.menuAsked->owner)) owner.setFocus(loop.frame.menuAsked->owner);
        // A menu belongs to the active window; it goes as the window does.
        if (!loop.frame.windowActive && owner.menu() != nullptr) owner.closeMenu();
        showMenu(owner, loop.frame);
        // An entry in editing keeps Ctrl+C for its own selection.
        if (!io.WantTextInput && io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_C, false)) {
            const std::string copyable = copyableText(*content);
            if (!copyable.empty()) ImGui::SetClipboardText(copyable.c_str());
        }
    }
    ImGui::End();
    return grown;
}

}  // namespace

bool layOutFrame(GLFWwindow* window, Window& owner, WindowInput& input, FrameLoop& loop) {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    loop.unreadyFrames = loop.frame.keyboardReady ? 0 : loop.unreadyFrames + 1;
    // While a menu is open, the keys are its own.
    const auto isCommand = [&owner](const InputEvent& event) {
        return owner.menu() != nullptr ? isMenuCommand(event) : isKeyboardCommand(event, owner.focusedWidget());
    };
    const auto runCommand = [&owner](const InputEvent& event) {
        if (owner.menu() != nullptr) runMenuCommand(event, owner);
        else runKeyboardCommand(event, owner);
    };
    input.feedFrame(loop.frame.keyboardReady || loop.unreadyFrames > keyboardWaitFrames, isCommand, runCommand);
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigInputTextCursorBlink = glfwGetTime() - loop.lastInputAt < caretBlinkForSeconds;
    ImGui::NewFrame();
    return drawContent(window, input, owner, loop);
}

void render(GLFWwindow* window, FrameLoop& loop) {
    STARTUP_MARK("render started");
    ImGui::Render();
    if (!loop.frames) loop.frames.emplace(window);
    if (std::exchange(loop.drawWhole, false)) loop.frames->drawWholeNext();
    loop.frames->present(*ImGui::GetDrawData(), loop.frame.contentDrawList, loop.frame.drawnRanges,
                         ImGui::GetStyle().Colors[ImGuiCol_WindowBg]);
    STARTUP_MARK("buffers swapped");
}

void drawFrame(GLFWwindow* window, Window& owner, WindowInput& input, FrameLoop& loop,
               const std::function<void()>& laidOut) {
    if (layOutFrame(window, owner, input, loop)) {
        ImGui::EndFrame();
        layOutFrame(window, owner, input, loop);
    }
    if (laidOut) laidOut();
    render(window, loop);
}

// Measuring text needs a frame with the font in place, though no window or
// OpenGL context: the font is built, and nothing of this frame is drawn.
WindowSize naturalSize(Widget* content) {
    ImGuiIO& io = ImGui::GetIO();
    // Also before there is a window: nothing here depends on its size or time.
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 60.0f;
    if (io.DisplaySize.x <= 0.0f || io.DisplaySize.y <= 0.0f) io.DisplaySize = ImVec2(400, 300);
    ImGui::NewFrame();
    WindowSize size = contentToWindow(200, 100);
    if (content != nullptr) {
        const float width = preferredWidth(*content);
        size = contentToWindow(width, heightAt(*content, width));
    }
    ImGui::EndFrame();
    return size;
}

std::optional<double> sleepLimit(const FrameLoop& loop) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.WantTextInput || !io.ConfigInputTextCursorBlink) return std::nullopt;
    const double untilSteady = caretBlinkForSeconds - (glfwGetTime() - loop.lastInputAt);
    double untilToggle = caretLitSeconds;
    if (const ImGuiInputTextState* editing = ImGui::GetInputTextState(ImGui::GetActiveID())) {
        const double phase = std::fmod(std::max(0.0, static_cast<double>(editing->CursorAnim)), caretCycleSeconds);
        untilToggle = phase <= caretLitSeconds ? caretLitSeconds - phase : caretCycleSeconds - phase;
    }
    return std::max(0.0, std::min(untilSteady, untilToggle)) + 0.001;
}

}  // namespace toolkit::imgui
