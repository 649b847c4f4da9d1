// Opens the GLFW window together with its OpenGL context.
#pragma once

struct GLFWwindow;

namespace toolkit::display {

// Takes the window hints already set. Returns nullptr when no context can be made.
GLFWwindow* createWindow(int width, int height, const char* title);

}  // namespace toolkit::display
