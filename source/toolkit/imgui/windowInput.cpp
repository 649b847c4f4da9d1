#include "windowInput.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <utility>
#include <vector>

#include "imguiKeys.hpp"

namespace toolkit::imgui {

namespace {

WindowInput& inputOf(GLFWwindow* window) { return *static_cast<WindowInput*>(glfwGetWindowUserPointer(window)); }

bool isModifier(const InputEvent& event) { return isModifierKey(event.code); }

}  // namespace

// GLFW calls these on the UI thread, from glfwPollEvents.
struct glfwCallbacks {
    static void key(GLFWwindow* window, int key, int scancode, int action, int mods) {
        WindowInput& input = inputOf(window);
        InputEvent event{.kind = InputEvent::Kind::key, .code = key, .scancode = scancode,
                         .pressed = action != GLFW_RELEASE, .repeat = action == GLFW_REPEAT, .mods = mods};
        input.arrived_ = true;
        const bool taken = input.keyFilter_ && input.keyFilter_(event);
        // The characters a key types come right after it; they belong to whoever took it.
        input.droppingCharacters_ = taken && event.pressed;
        // A release always goes on: the window may have seen the press.
        if (taken && event.pressed) return;
        // Named as typed now, while this layout is the active one.
        event.code = keyAsTyped(key, scancode, mods);
        input.queue(event);
    }
    static void character(GLFWwindow* window, unsigned int codepoint) {
        WindowInput& input = inputOf(window);
        input.arrived_ = true;
        if (!input.droppingCharacters_)
            input.queue({.kind = InputEvent::Kind::character, .code = static_cast<int>(codepoint)});
    }
    static void mouseButton(GLFWwindow* window, int button, int action, int mods) {
        inputOf(window).queue(
            {.kind = InputEvent::Kind::mouseButton, .code = button, .pressed = action == GLFW_PRESS, .mods = mods});
    }
    static void pointer(GLFWwindow* window, double x, double y) {
        inputOf(window).queue({.kind = InputEvent::Kind::mouseMove, .x = x, .y = y});
    }
    static void pointerEnter(GLFWwindow* window, int entered) {
        if (entered) {
            // The pointer may rest where it entered: a click there needs no move first.
            double x = 0;
            double y = 0;
            glfwGetCursorPos(window, &x, &y);
            pointer(window, x, y);
        } else {
            pointer(window, -FLT_MAX, -FLT_MAX);  // ImGui's "no pointer"
        }
    }
    static void scroll(GLFWwindow* window, double x, double y) {
        inputOf(window).queue({.kind = InputEvent::Kind::scroll, .x = x, .y = y});
    }
    static void windowFocus(GLFWwindow* window, int focused) {
        inputOf(window).focusedByEvents_ = focused != 0;
        inputOf(window).queue({.kind = InputEvent::Kind::windowFocus, .pressed = focused != 0});
    }
    // Nothing to hand on, but the window must be drawn again, all of it.
    static void drawWhole(GLFWwindow* window) { inputOf(window).arrived_ = inputOf(window).wholeAsked_ = true; }
    static void windowSize(GLFWwindow* window, int width, int height) {
        inputOf(window).placement_.width = width;
        inputOf(window).placement_.height = height;
        drawWhole(window);
    }
    static void windowPosition(GLFWwindow* window, int x, int y) {
        inputOf(window).placement_.x = x;
        inputOf(window).placement_.y = y;
    }
    // Not input: the picture was lost, nothing in it changed.
    static void windowRefresh(GLFWwindow* window) { inputOf(window).wholeAsked_ = true; }
    static void contentScale(GLFWwindow* window, float, float scale) {
        inputOf(window).newScale_ = scale;
        drawWhole(window);
    }
};

WindowInput::WindowInput(GLFWwindow* window) : window_(window) {
    glfwSetWindowUserPointer(window, this);
    // NumLock's state comes with every key, for the keypad's two uses.
    glfwSetInputMode(window, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
    glfwSetKeyCallback(window, glfwCallbacks::key);
    glfwSetCharCallback(window, glfwCallbacks::character);
    glfwSetMouseButtonCallback(window, glfwCallbacks::mouseButton);
    glfwSetCursorPosCallback(window, glfwCallbacks::pointer);
    glfwSetCursorEnterCallback(window, glfwCallbacks::pointerEnter);
    glfwSetScrollCallback(window, glfwCallbacks::scroll);
    glfwSetWindowFocusCallback(window, glfwCallbacks::windowFocus);
    glfwSetWindowSizeCallback(window, glfwCallbacks::windowSize);
    glfwSetWindowPosCallback(window, glfwCallbacks::windowPosition);
    glfwGetWindowPos(window, &placement_.x, &placement_.y);
    glfwGetWindowSize(window, &placement_.width, &placement_.height);
    glfwSetWindowRefreshCallback(window, glfwCallbacks::windowRefresh);
    glfwSetWindowContentScaleCallback(window, glfwCallbacks::contentScale);
}

WindowInput::~WindowInput() { glfwSetWindowUserPointer(window_, nullptr); }

bool WindowInput::waiting() const { return !trickle_.empty() || !ImGui::GetCurrentContext()->InputEventsQueue.empty(); }

bool WindowInput::takeArrived() { return std::exchange(arrived_, false); }

void WindowInput::queue(const InputEvent& event) {
    arrived_ = true;
    trickle_.push(event);
}

void WindowInput::clickAtPointer() {
    // The pointer is still where the middle button went down.
    std::vector<InputEvent> events;
    for (const bool pressed : {true, false})
        events.push_back({.kind = InputEvent::Kind::mouseButton, .code = ImGuiMouseButton_Left, .pressed = pressed});
    trickle_.pushFirst(events);
    arrived_ = true;
}

void WindowInput::feedFrame(bool keyboardReady, const std::function<bool(const InputEvent&)>& isCommand,
                            const std::function<void(const InputEvent&)>& runCommand) {
    const bool earlierSeen = ImGui::GetCurrentContext()->InputEventsQueue.empty();
    for (const InputEvent& event : trickle_.takeFrame(keyboardReady, earlierSeen, isCommand, isModifier)) {
        if (isCommand(event)) runCommand(event);
        else imguiInput_.apply(event);
    }
}

}  // namespace toolkit::imgui
