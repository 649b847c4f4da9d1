// The pointer's shape over the window as ImGui wants it: the text beam over an
// entry, the arrow elsewhere. Set only when it changes: ImGui's GLFW backend
// sets it twice every frame, and on Wayland each setting is a request the
// compositor answers (a commit of the cursor's surface, or a new shape).
#pragma once

#include <imgui.h>

struct GLFWwindow;
struct GLFWcursor;

namespace toolkit::imgui {

class WindowCursor {
public:
    // Call after ImGui's GLFW backend is set up: it leaves the cursor to this from now on.
    explicit WindowCursor(GLFWwindow* window);
    ~WindowCursor();
    WindowCursor(const WindowCursor&) = delete;
    WindowCursor& operator=(const WindowCursor&) = delete;

    // After a frame: the shape that frame asked for.
    void follow();

private:
    GLFWwindow* window_;
    GLFWcursor* textBeam_;
    GLFWcursor* hand_;
    ImGuiMouseCursor shown_ = ImGuiMouseCursor_Arrow;
};

}  // namespace toolkit::imgui
