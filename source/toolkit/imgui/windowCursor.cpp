/*
 * Passes the cursor ImGui wants on to GLFW when follow() sees that it differs from shown_. That
 * starts as the arrow, so the first call comes with the first other shape; shapes without a cursor
 * of their own here show the arrow too.
 */
#include "windowCursor.hpp"

#include <GLFW/glfw3.h>

namespace toolkit::imgui {

WindowCursor::WindowCursor(GLFWwindow* window)
    : window_(window), textBeam_(glfwCreateStandardCursor(GLFW_IBEAM_CURSOR)),
      hand_(glfwCreateStandardCursor(GLFW_POINTING_HAND_CURSOR)) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
}

WindowCursor::~WindowCursor() {
    // The window must outlive this object, as it is used once more here.
    glfwSetCursor(window_, nullptr);
    glfwDestroyCursor(textBeam_);
    glfwDestroyCursor(hand_);
}

void WindowCursor::follow() {
    const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
    if (wanted == shown_) return;
    shown_ = wanted;
    // The window's own cursor (null) is the desktop's arrow.
    GLFWcursor* cursor = nullptr;
    if (wanted == ImGuiMouseCursor_TextInput) cursor = textBeam_;
    else if (wanted == ImGuiMouseCursor_Hand) cursor = hand_;
    glfwSetCursor(window_, cursor);
}

}  // namespace toolkit::imgui
