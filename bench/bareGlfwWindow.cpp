// The floor for the window's start-up: GLFW and an OpenGL 2.1 context made as the
// program makes them, and a window that only clears. --glx makes the context
// through GLX alone, as GLFW does by default.
// Usage: bareGlfwWindow [--glx] [--size WIDTHxHEIGHT]
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>

#include "baselineWindow.hpp"
#include "clearWindow.hpp"

namespace {

void draw(GLFWwindow* window) {
    bench::clearWindow(window, 0.06f);
    glfwSwapBuffers(window);
    STARTUP_MARK("buffers swapped");
}

}  // namespace

int main(int argc, char** argv) {
    bool glxOnly = false;
    int width = 400;
    int height = 300;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--glx") == 0) {
            glxOnly = true;
        } else if (!bench::readSize(argc, argv, index, width, height)) {
            std::fputs("usage: bareGlfwWindow [--glx] [--size WIDTHxHEIGHT]\n", stderr);
            return 2;
        }
    }
    GLFWwindow* window = bench::openHiddenWindow(width, height, "bare window", glxOnly);
    if (window == nullptr) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    glfwSetWindowRefreshCallback(window, draw);
    glfwShowWindow(window);
    STARTUP_MARK("window shown");
    draw(window);
    while (!glfwWindowShouldClose(window)) glfwWaitEvents();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
