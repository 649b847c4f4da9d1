/*
 * Marks that input came in for each GLFW event it watches, and delays a key's release when its
 * press came in the same frame. The callbacks set inputArrived, which takeInputArrived reads and
 * clears; onKey also notes presses, and releaseHeldKeys later sends the held releases through
 * onKey again. This state is shared by the whole program, not kept per window, and has no lock, so
 * all calls belong on the UI thread.
 */
#include "inputEvents.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>

#include <algorithm>
#include <vector>

namespace toolkit::imgui {

namespace {

struct heldRelease {
    int key;
    int scancode;
    int mods;
};

// GLFW calls back on the UI thread only, from its event functions.
bool inputArrived = false;
std::vector<int> keysPressedThisFrame;
std::vector<heldRelease> heldReleases;

void noteInput() { inputArrived = true; }

void onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    noteInput();
    const bool pressedThisFrame =
        std::find(keysPressedThisFrame.begin(), keysPressedThisFrame.end(), key) != keysPressedThisFrame.end();
    // The press has already gone on to ImGui; only its release waits here, for releaseHeldKeys.
    if (action == GLFW_RELEASE && pressedThisFrame) {
        heldReleases.push_back({key, scancode, mods});
        return;
    }
    if (action == GLFW_PRESS) keysPressedThisFrame.push_back(key);
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
}

}  // namespace

void watchInputBeforeBackend(GLFWwindow* window) {
    glfwSetMouseButtonCallback(window, [](GLFWwindow*, int, int, int) { noteInput(); });
    glfwSetScrollCallback(window, [](GLFWwindow*, double, double) { noteInput(); });
    glfwSetCharCallback(window, [](GLFWwindow*, unsigned int) { noteInput(); });
    glfwSetWindowFocusCallback(window, [](GLFWwindow*, int) { noteInput(); });
    glfwSetCursorEnterCallback(window, [](GLFWwindow*, int) { noteInput(); });
    // The backend polls these instead of installing callbacks of its own.
    glfwSetCursorPosCallback(window, [](GLFWwindow*, double, double) { noteInput(); });
    glfwSetWindowSizeCallback(window, [](GLFWwindow*, int, int) { noteInput(); });
    glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { noteInput(); });
}

// This replaces the backend's own key callback, so onKey has to call ImGui_ImplGlfw_KeyCallback
// itself or ImGui would get no keys.
void watchKeysAfterBackend(GLFWwindow* window) { glfwSetKeyCallback(window, onKey); }

bool takeInputArrived() {
    const bool arrived = inputArrived;
    inputArrived = false;
    return arrived;
}

void releaseHeldKeys(GLFWwindow* window) {
    // Cleared before the replay, or onKey would find the press still listed and hold the same
    // release again.
    keysPressedThisFrame.clear();
    const auto releases = std::move(heldReleases);
    heldReleases.clear();
    for (const auto& release : releases)
        onKey(window, release.key, release.scancode, GLFW_RELEASE, release.mods);
}

}  // namespace toolkit::imgui
