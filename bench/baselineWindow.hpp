// What the baseline windows share: the size they open at, from
// --size WIDTHxHEIGHT, and GLFW started with a hidden window whose OpenGL 2.1
// context is made as the program makes it.
#pragma once

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>

#include "toolkit/display/contextCreation.hpp"
#include "toolkit/startupMarks.hpp"

namespace bench {

// True when argv[index] starts a size, which is then read and stepped over.
inline bool readSize(int argc, char** argv, int& index, int& width, int& height) {
    if (std::strcmp(argv[index], "--size") != 0 || index + 1 >= argc ||
        std::sscanf(argv[index + 1], "%dx%d", &width, &height) != 2)
        return false;
    ++index;
    return true;
}

// glxOnly: through GLX alone, as GLFW makes contexts by default. nullptr,
// with GLFW ended again, when either fails.
inline GLFWwindow* openHiddenWindow(int width, int height, const char* title, bool glxOnly = false) {
    if (glfwInit() == GLFW_FALSE) return nullptr;
    STARTUP_MARK("display server started");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glxOnly ? glfwCreateWindow(width, height, title, nullptr, nullptr)
                                 : toolkit::display::createWindow(width, height, title);
    if (window == nullptr) glfwTerminate();
    else STARTUP_MARK("window created");
    return window;
}

}  // namespace bench
