// ImGui asks for the clipboard's text in the middle of an entry's frame and
// wants it at once, which would wait on whichever program holds it. It gets
// none: the paste is asked for after the frame, and the text goes in at the
// caret when it comes (windowLoop.cpp).
#pragma once

namespace toolkit::imgui {

// After the GLFW backend has set up ImGui's clipboard functions.
void askForPastesAfterFrames();

// Whether an entry's keys (Ctrl+V, Shift+Insert) asked for a paste since the last call.
bool takeKeyedPaste();

}  // namespace toolkit::imgui
