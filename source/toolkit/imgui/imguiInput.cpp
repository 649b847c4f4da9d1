#include "imguiInput.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cfloat>

#include "imguiKeys.hpp"

namespace toolkit::imgui {

bool ImGuiInput::eitherDown(int leftKey, int rightKey) const {
    return modifiersDown_[leftKey - GLFW_KEY_LEFT_SHIFT] || modifiersDown_[rightKey - GLFW_KEY_LEFT_SHIFT];
}

bool ImGuiInput::isRedo() const {
    return eitherDown(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL) &&
           eitherDown(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT) &&
           !eitherDown(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT) && !eitherDown(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
}

void ImGuiInput::apply(const InputEvent& event) {
    ImGuiIO& io = ImGui::GetIO();
    switch (event.kind) {
    case InputEvent::Kind::key: {
        // From the keys rather than the event's flags, which lag behind a modifier's own press.
        if (isModifierKey(event.code)) {
            modifiersDown_[event.code - GLFW_KEY_LEFT_SHIFT] = event.pressed;
            io.AddKeyEvent(ImGuiMod_Ctrl, eitherDown(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL));
            io.AddKeyEvent(ImGuiMod_Shift, eitherDown(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT));
            io.AddKeyEvent(ImGuiMod_Alt, eitherDown(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT));
            io.AddKeyEvent(ImGuiMod_Super, eitherDown(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER));
        }
        if (event.code == GLFW_KEY_Z && event.pressed && isRedo()) {
            // ImGui takes Ctrl+Shift+Z for redo on macOS only; on this desktop it
            // is redo as well, so it goes on as the Ctrl+Y that ImGui knows.
            io.AddKeyEvent(ImGuiMod_Shift, false);
            io.AddKeyEvent(ImGuiKey_Y, true);
            io.AddKeyEvent(ImGuiKey_Y, false);
            io.AddKeyEvent(ImGuiMod_Shift, true);
            break;
        }
        const ImGuiKey key = imguiKey(event.code);
        if (key != ImGuiKey_None) io.AddKeyEvent(key, event.pressed);
        break;
    }
    case InputEvent::Kind::character:
        io.AddInputCharacter(static_cast<unsigned int>(event.code));
        break;
    case InputEvent::Kind::mouseButton:
        // The click that activates the window may come before the window gets
        // the keyboard, and with the pointer resting where it was: it must
        // still land where the pointer is, as on the rest of the desktop.
        if (event.pressed && pointerForgotten_) {
            io.AddMousePosEvent(pointerX_, pointerY_);
            pointerForgotten_ = false;
        }
        if (event.code >= 0 && event.code < ImGuiMouseButton_COUNT) io.AddMouseButtonEvent(event.code, event.pressed);
        break;
    case InputEvent::Kind::mouseMove:
        pointerX_ = static_cast<float>(event.x);
        pointerY_ = static_cast<float>(event.y);
        pointerForgotten_ = false;
        io.AddMousePosEvent(pointerX_, pointerY_);
        break;
    case InputEvent::Kind::scroll:
        io.AddMouseWheelEvent(static_cast<float>(event.x), static_cast<float>(event.y));
        break;
    case InputEvent::Kind::windowFocus:
        io.AddFocusEvent(event.pressed);
        if (!event.pressed) {
            // ImGui lets go of every key and button as the window loses the
            // keyboard, and forgets where the pointer is although it has not
            // moved (no event tells it again when the pointer stays put).
            for (bool& down : modifiersDown_) down = false;
            pointerForgotten_ = true;
        } else if (pointerForgotten_) {
            io.AddMousePosEvent(pointerX_, pointerY_);
            pointerForgotten_ = false;
        }
        break;
    }
}

}  // namespace toolkit::imgui
