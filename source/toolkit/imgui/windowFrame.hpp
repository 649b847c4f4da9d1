// One frame of the window: input handed to ImGui, the widget tree laid out
// and drawn, and the window kept large enough for it. What the loop keeps
// from frame to frame lives in FrameLoop.
#pragma once

#include <functional>
#include <optional>

#include "damagedFrames.hpp"
#include "frameState.hpp"
#include "toolkit/widgets/window.hpp"
#include "windowInput.hpp"

struct GLFWwindow;

namespace toolkit::imgui {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct FrameLoop {
    FrameState frame;
    WindowSize natural;
    WindowSize limits;
    int unreadyFrames = 0;
    double lastInputAt = 0;
    bool shown = false;
    bool drawWhole = false;  // exposed, or a new scale or look: the next frame draws everything
    std::optional<DamagedFrames> frames;  // made once the context is current
};

// The size at which the content needs no wrapping, from a frame never shown.
WindowSize naturalSize(Widget* content);

// Input for the frame, then its widgets; true when the window had to grow
// first, so that the frame was laid out for a size the window no longer has.
// End it with ImGui::EndFrame() or render().
bool layOutFrame(GLFWwindow* window, Window& owner, WindowInput& input, FrameLoop& loop);

void render(GLFWwindow* window, FrameLoop& loop);

// Lays out and renders one frame, with laidOut called in between. One laid
// out before the window grew is dropped and laid out again, so the window
// never shows content drawn for its old size.
void drawFrame(GLFWwindow* window, Window& owner, WindowInput& input, FrameLoop& loop,
               const std::function<void()>& laidOut = {});

// How long the loop may sleep: until the caret next changes while it blinks
// (or stops blinking), else until something happens.
std::optional<double> sleepLimit(const FrameLoop& loop);

}  // namespace toolkit::imgui
