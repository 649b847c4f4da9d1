// The floor for the window's start-up: GLFW and an OpenGL 2.1 context made as the
// program makes them, and a window that only clears. --glx makes the context
// through GLX alone, as GLFW does by default.
// Usage: bareGlfwWindow [--glx] [--size WIDTHxHEIGHT]
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>

#include "toolkit/imgui/contextCreation.hpp"
#include "toolkit/startupMarks.hpp"

namespace {

void draw(GLFWwindow* window) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.06f, 0.06f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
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
        } else if (std::strcmp(argv[index], "--size") == 0 && index + 1 < argc &&
                   std::sscanf(argv[index + 1], "%dx%d", &width, &height) == 2) {
            ++index;
        } else {
            std::fputs("usage: bareGlfwWindow [--glx] [--size WIDTHxHEIGHT]\n", stderr);
            return 2;
        }
    }
    if (glfwInit() == GLFW_FALSE) return 1;
    STARTUP_MARK("display server started");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glxOnly ? glfwCreateWindow(width, height, "bare window", nullptr, nullptr)
                                 : toolkit::imgui::createWindow(width, height, "bare window");
    if (window == nullptr) {
        glfwTerminate();
        return 1;
    }
    STARTUP_MARK("window created");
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
