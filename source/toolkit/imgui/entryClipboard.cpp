/*
 * Answers ImGui's clipboard reads at once without the clipboard's text, and raises a flag that
 * takeKeyedPaste returns and clears.
 */
#include "entryClipboard.hpp"

#include <imgui.h>

#include <utility>

namespace toolkit::imgui {

namespace {

bool keyedPaste = false;

const char* nothingYet(void*) {
    keyedPaste = true;
    return "";
}

}  // namespace

void askForPastesAfterFrames() { ImGui::GetIO().GetClipboardTextFn = nothingYet; }

bool takeKeyedPaste() { return std::exchange(keyedPaste, false); }

}  // namespace toolkit::imgui
