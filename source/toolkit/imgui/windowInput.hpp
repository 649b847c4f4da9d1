// Input from GLFW on its way to ImGui, through the widget layer's trickle:
// GLFW's callbacks only queue events, and each frame is handed those it may
// see now; ImGui's own queue spreads them further over frames.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "imguiInput.hpp"
#include "toolkit/input/inputTrickle.hpp"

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

    // Events that no frame has taken yet, here or in ImGui's own queue.
    bool waiting() const;

    // True when an event came in since the last call.
    bool takeArrived();

    // True when the window must be drawn whole since the last call: it was
    // resized or rescaled, or exposed, which is no input (a caret blinking
    // only after input does not start again).
    bool takeWholeAsked() { return std::exchange(wholeAsked_, false); }

    // The window's content scale, when it changed since the last call (it
    // moved to an output of another scale).
    std::optional<float> takeNewScale() { return std::exchange(newScale_, std::nullopt); }

    // A middle click pastes where the pointer is: the left click that puts
    // the caret there, ahead of anything else waiting.
    void clickAtPointer();

    // Where the window is on screen and its size, as the events read so far
    // tell: asking the X server would wait for it.
    struct Placement {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    const Placement& placement() const { return placement_; }

    // Whether the window has the keyboard, as the events read so far tell:
    // in step with the clicks that come with them.
    bool focusedByEvents() const { return focusedByEvents_; }

    // Call before ImGui::NewFrame. Commands go to runCommand instead of ImGui.
    void feedFrame(bool keyboardReady, const std::function<bool(const InputEvent&)>& isCommand,
                   const std::function<void(const InputEvent&)>& runCommand);

private:
    friend struct glfwCallbacks;
    void queue(const InputEvent& event);

    GLFWwindow* window_;
    InputTrickle trickle_;
    ImGuiInput imguiInput_;
    KeyFilter keyFilter_;
    bool arrived_ = false;
    bool wholeAsked_ = false;
    std::optional<float> newScale_;
    bool droppingCharacters_ = false;  // after a key that the filter took
    bool focusedByEvents_ = true;      // GLFW gives the window the keyboard as it shows it
    Placement placement_;
};

}  // namespace toolkit::imgui
