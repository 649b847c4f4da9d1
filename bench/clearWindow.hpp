// The background every baseline window draws on: the whole framebuffer cleared.
#pragma once

#include <GLFW/glfw3.h>

namespace bench {

inline void clearWindow(GLFWwindow* window, float gray) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(gray, gray, gray, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace bench
