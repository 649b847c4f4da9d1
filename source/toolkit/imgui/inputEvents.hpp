// Input on its way from GLFW to ImGui's GLFW backend (1.86). That backend only
// looks at whether a key is down when a frame starts, so a key pressed and
// released between two frames would be lost; and the loop needs to know that
// input came in, so it keeps drawing until ImGui has seen all of it.
#pragma once

struct GLFWwindow;

namespace toolkit::imgui {

// Call before ImGui_ImplGlfw_InitForOpenGL(window, true), which chains to these.
void watchInputBeforeBackend(GLFWwindow* window);

// Call after ImGui_ImplGlfw_InitForOpenGL: routes keys through the hold-back below.
void watchKeysAfterBackend(GLFWwindow* window);

// True when input came in since the last call.
bool takeInputArrived();

// Call after each frame: hands ImGui the key releases held back because they
// came in the same frame as their press.
void releaseHeldKeys(GLFWwindow* window);

}  // namespace toolkit::imgui
