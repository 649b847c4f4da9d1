#include "entryClipboard.hpp"

#include <imgui.h>

#include <string>

#include "../pastedText.hpp"

namespace toolkit::imgui {

namespace {

const char* (*windowSystemClipboard)(void*) = nullptr;
void* windowSystemClipboardData = nullptr;

// ImGui copies the text before it asks again, so one buffer will do.
const char* firstLineOfClipboard(void*) {
    static std::string pasted;
    const char* text = windowSystemClipboard != nullptr ? windowSystemClipboard(windowSystemClipboardData) : nullptr;
    pasted = text != nullptr ? std::string(firstLine(text)) : std::string();
    return pasted.c_str();
}

}  // namespace

void pasteFirstLinesOnly() {
    ImGuiIO& io = ImGui::GetIO();
    windowSystemClipboard = io.GetClipboardTextFn;
    windowSystemClipboardData = io.ClipboardUserData;
    io.GetClipboardTextFn = firstLineOfClipboard;
}

}  // namespace toolkit::imgui
