#include "windowInput.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cfloat>
#include <utility>

namespace toolkit::imgui {

namespace {

WindowInput& inputOf(GLFWwindow* window) { return *static_cast<WindowInput*>(glfwGetWindowUserPointer(window)); }

bool isDown(const ImGuiIO& io, int key) { return io.KeysDown[key]; }

}  // namespace

// GLFW calls these on the UI thread, from glfwPollEvents.
struct glfwCallbacks {
    static void key(GLFWwindow* window, int key, int scancode, int action, int mods) {
        WindowInput& input = inputOf(window);
        const InputEvent event{.kind = InputEvent::Kind::key, .code = key, .scancode = scancode,
                               .pressed = action != GLFW_RELEASE, .repeat = action == GLFW_REPEAT, .mods = mods};
        input.arrived_ = true;
        const bool taken = input.keyFilter_ && input.keyFilter_(event);
        // The characters a key types come right after it; they belong to whoever took it.
        input.droppingCharacters_ = taken && event.pressed;
        // A release always goes on: the window may have seen the press.
        if (taken && event.pressed) return;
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
            // Where it entered comes with the next move; until then, ask.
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
        inputOf(window).queue({.kind = InputEvent::Kind::windowFocus, .pressed = focused != 0});
    }
    // Nothing to hand on, but the window must be drawn again.
    static void windowSize(GLFWwindow* window, int, int) { inputOf(window).arrived_ = true; }
    static void windowRefresh(GLFWwindow* window) { inputOf(window).arrived_ = true; }
};

WindowInput::WindowInput(GLFWwindow* window) : window_(window) {
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, glfwCallbacks::key);
    glfwSetCharCallback(window, glfwCallbacks::character);
    glfwSetMouseButtonCallback(window, glfwCallbacks::mouseButton);
    glfwSetCursorPosCallback(window, glfwCallbacks::pointer);
    glfwSetCursorEnterCallback(window, glfwCallbacks::pointerEnter);
    glfwSetScrollCallback(window, glfwCallbacks::scroll);
    glfwSetWindowFocusCallback(window, glfwCallbacks::windowFocus);
    glfwSetWindowSizeCallback(window, glfwCallbacks::windowSize);
    glfwSetWindowRefreshCallback(window, glfwCallbacks::windowRefresh);
    pointerX_ = pointerY_ = -FLT_MAX;
}

WindowInput::~WindowInput() { glfwSetWindowUserPointer(window_, nullptr); }

bool WindowInput::takeArrived() { return std::exchange(arrived_, false); }

void WindowInput::queue(const InputEvent& event) {
    arrived_ = true;
    trickle_.push(event);
}

void WindowInput::feedFrame(bool keyboardReady, const std::function<bool(const InputEvent&)>& isCommand,
                            const std::function<void(const InputEvent&)>& runCommand) {
    for (const InputEvent& event : trickle_.takeFrame(keyboardReady, isCommand)) {
        if (isCommand(event)) runCommand(event);
        else apply(event);
    }
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(static_cast<float>(pointerX_), static_cast<float>(pointerY_));
    for (int button = 0; button < 5; ++button) io.MouseDown[button] = buttonsDown_[button];
}

void WindowInput::apply(const InputEvent& event) {
    ImGuiIO& io = ImGui::GetIO();
    switch (event.kind) {
    case InputEvent::Kind::key:
        if (event.code < 0 || event.code >= static_cast<int>(sizeof io.KeysDown)) break;
        io.KeysDown[event.code] = event.pressed;
        // From the keys rather than the event's flags, which lag behind a modifier's own press.
        io.KeyCtrl = isDown(io, GLFW_KEY_LEFT_CONTROL) || isDown(io, GLFW_KEY_RIGHT_CONTROL);
        io.KeyShift = isDown(io, GLFW_KEY_LEFT_SHIFT) || isDown(io, GLFW_KEY_RIGHT_SHIFT);
        io.KeyAlt = isDown(io, GLFW_KEY_LEFT_ALT) || isDown(io, GLFW_KEY_RIGHT_ALT);
        io.KeySuper = isDown(io, GLFW_KEY_LEFT_SUPER) || isDown(io, GLFW_KEY_RIGHT_SUPER);
        break;
    case InputEvent::Kind::character:
        io.AddInputCharacter(static_cast<unsigned int>(event.code));
        break;
    case InputEvent::Kind::mouseButton:
        if (event.code >= 0 && event.code < 5) buttonsDown_[event.code] = event.pressed;
        break;
    case InputEvent::Kind::mouseMove:
        pointerX_ = event.x;
        pointerY_ = event.y;
        break;
    case InputEvent::Kind::scroll:
        io.MouseWheelH += static_cast<float>(event.x);
        io.MouseWheel += static_cast<float>(event.y);
        break;
    case InputEvent::Kind::windowFocus:
        io.AddFocusEvent(event.pressed);
        if (!event.pressed)
            for (bool& down : buttonsDown_) down = false;
        break;
    }
}

}  // namespace toolkit::imgui
