// A click on a button after the window got the keyboard back, as ImGui sees
// it: the window loses the keyboard to another one while the pointer rests
// on the button, and the one click that activates it again must press it.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>
#include <string>
#include <vector>

#include "toolkit/imgui/imguiInput.hpp"

namespace {

using toolkit::InputEvent;
using Kind = InputEvent::Kind;

InputEvent move(double x, double y) { return {.kind = Kind::mouseMove, .x = x, .y = y}; }
InputEvent button(bool pressed) { return {.kind = Kind::mouseButton, .code = 0, .pressed = pressed}; }
InputEvent focus(bool gained) { return {.kind = Kind::windowFocus, .pressed = gained}; }

const InputEvent overButton = move(50, 20);
const InputEvent pointerLeft = move(-FLT_MAX, -FLT_MAX);

class ImGuiFrames {
public:
    ImGuiFrames() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(200, 100);
        io.DeltaTime = 1.0f / 60;
        io.Fonts->Build();
    }
    ~ImGuiFrames() { ImGui::DestroyContext(); }
    ImGuiFrames(const ImGuiFrames&) = delete;
    ImGuiFrames& operator=(const ImGuiFrames&) = delete;

    // One frame with a button at (10, 10) to (90, 30); true when it was pressed.
    static bool frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("window", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorPos(ImVec2(10, 10));
        const bool pressed = ImGui::Button("Run", ImVec2(80, 20));
        ImGui::End();
        ImGui::EndFrame();
        return pressed;
    }
};

// Each event in a frame of its own, then frames enough for ImGui's own queue.
int pressesAfter(const std::vector<InputEvent>& events) {
    ImGuiFrames frames;
    toolkit::imgui::ImGuiInput input;
    // ImGui finds the window under the pointer from the frame before.
    ImGuiFrames::frame();
    int presses = 0;
    for (const InputEvent& event : events) {
        input.apply(event);
        presses += ImGuiFrames::frame() ? 1 : 0;
    }
    for (int frame = 0; frame < 4; ++frame) presses += ImGuiFrames::frame() ? 1 : 0;
    return presses;
}

struct ClickCase {
    std::string name;
    std::vector<InputEvent> events;
    int presses;
};

TEST(ActivatingClick, PressesWhereThePointerRests) {
    const std::vector<ClickCase> cases = {
        {"with the keyboard all along", {overButton, button(true), button(false)}, 1},
        {"after the keyboard came back", {overButton, focus(false), focus(true), button(true), button(false)}, 1},
        {"pressed before the keyboard came", {overButton, focus(false), button(true), focus(true), button(false)}, 1},
        {"lost and back in one go", {overButton, focus(false), focus(true), focus(false), button(true),
                                     focus(true), button(false)}, 1},
        {"after the pointer left meanwhile", {overButton, focus(false), pointerLeft, focus(true), button(true),
                                              button(false)}, 0},
    };
    for (const ClickCase& click : cases) EXPECT_EQ(pressesAfter(click.events), click.presses) << click.name;
}

}  // namespace
