// Input from GLFW on its way to ImGui (1.86), through the widget layer's
// trickle: GLFW's callbacks only queue events, and each frame is handed the
// events it can tell apart. The backend still polls the pointer and buttons
// itself, so after its NewFrame our own record of them is put back.
#pragma once

#include <functional>

#include "../inputTrickle.hpp"

struct GLFWwindow;

namespace toolkit::imgui {

class WindowInput {
public:
    // A key press or release before anything else sees it; true keeps it from
    // the window (a screen reader took it).
    using KeyFilter = std::function<bool(const InputEvent& key)>;

    // Installs the callbacks; initialise ImGui's GLFW backend without its own.
    explicit WindowInput(GLFWwindow* window);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    void setKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

    bool waiting() const { return !trickle_.empty(); }

    // True when an event came in since the last call.
    bool takeArrived();

    // Call between the backend's NewFrame and ImGui::NewFrame. Commands go to
    // runCommand instead of ImGui.
    void feedFrame(bool keyboardReady, const std::function<bool(const InputEvent&)>& isCommand,
                   const std::function<void(const InputEvent&)>& runCommand);

private:
    friend struct glfwCallbacks;
    void queue(const InputEvent& event);
    void apply(const InputEvent& event);

    GLFWwindow* window_;
    InputTrickle trickle_;
    KeyFilter keyFilter_;
    bool arrived_ = false;
    bool droppingCharacters_ = false;  // after a key that the filter took
    bool hovering_ = false;
    double pointerX_ = 0;
    double pointerY_ = 0;
    bool buttonsDown_[5] = {};
};

}  // namespace toolkit::imgui
