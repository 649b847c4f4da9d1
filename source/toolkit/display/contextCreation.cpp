#include "contextCreation.hpp"

#include <GLFW/glfw3.h>

namespace toolkit::display {

// Through EGL, Mesa brings a bare window's first frame about a fifth sooner than
// through GLX (bench/windowFigures.sh). GLFW loads libEGL only when asked, so a
// system without it, or whose EGL cannot serve this window, still gets one through GLX.
GLFWwindow* createWindow(int width, int height, const char* title) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    if (GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr)) return window;
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    return glfwCreateWindow(width, height, title, nullptr, nullptr);
}

}  // namespace toolkit::display
