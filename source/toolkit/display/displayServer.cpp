#include "displayServer.hpp"

#include <GLFW/glfw3.h>
#include <dirent.h>

#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "glibWait.hpp"
#include "platformDisplays.hpp"
#include "stalledSessionBusHidden.hpp"

namespace toolkit::display {

namespace {

// A bus answers its clients' first words within a millisecond or two.
constexpr std::chrono::milliseconds sessionBusLimit{100};

std::string lastGlfwError = "unknown error";
std::string lostDisplayPrefix;

void rememberGlfwError(int, const char* description) { lastGlfwError = description; }

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A compositor to try: named by WAYLAND_SOCKET, or by WAYLAND_DISPLAY where
// libwayland can find it (a relative name needs XDG_RUNTIME_DIR, and without
// it libwayland prints a complaint of its own). GLFW alone would also try
// "wayland-0" when nothing names one.
bool compositorNamed() {
    if (isSet("WAYLAND_SOCKET")) return true;
    if (!isSet("WAYLAND_DISPLAY")) return false;
    return std::getenv("WAYLAND_DISPLAY")[0] == '/' || isSet("XDG_RUNTIME_DIR");
}

// libdecor draws the title bar where the compositor draws none, through a
// plugin; without one it complains on stderr, and GLFW's own frame serves.
bool libdecorCanDraw() {
    const char* folder = std::getenv("LIBDECOR_PLUGIN_DIR");
    DIR* plugins = opendir(folder != nullptr ? folder : DIGITSHIFTER_LIBDECOR_PLUGINS);
    if (plugins == nullptr) return false;
    bool found = false;
    while (const dirent* entry = readdir(plugins)) found = found || std::string_view(entry->d_name).ends_with(".so");
    closedir(plugins);
    return found;
}

bool startGlfwOn(int platform) {
    glfwInitHint(GLFW_PLATFORM, platform);
    return glfwInit() == GLFW_TRUE;
}

}  // namespace

void wakeDisplayServer() { GlibWait::wake(); }

float primaryMonitorScale() {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
    return scaleY;
}

std::string lastDisplayError() { return lastGlfwError; }

void endForLostDisplay(const char* reason) {
    std::fprintf(stderr, "%s%s\n", lostDisplayPrefix.c_str(), reason);
    std::fflush(stderr);
    _exit(1);
}

std::variant<std::unique_ptr<DisplayServer>, std::string> startDisplayServer(const std::string& programName) {
    lostDisplayPrefix = programName + ": lost the connection to the display: ";
    // Our clipboard is written into pipes that other programs read on
    // Wayland; one that closes its end early must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    glfwSetErrorCallback(rememberGlfwError);
    const bool wayland = compositorNamed();
    if (wayland) {
        rememberTimersBeforeGlfw();
        const bool decorated = libdecorCanDraw();
        glfwInitHint(GLFW_WAYLAND_LIBDECOR, decorated ? GLFW_WAYLAND_PREFER_LIBDECOR : GLFW_WAYLAND_DISABLE_LIBDECOR);
        std::optional<StalledSessionBusHidden> busHidden;
        if (decorated) busHidden.emplace(sessionBusLimit);
        if (startGlfwOn(GLFW_PLATFORM_WAYLAND)) return makeWaylandDisplay();
    }
    // With no display named at all, X11's complaint is the one to show.
    // The input method waits for the first picture (firstPictureShown).
    glfwInitHint(GLFW_X11_INPUT_METHOD_LATER, GLFW_TRUE);
    if ((!wayland || isSet("DISPLAY")) && startGlfwOn(GLFW_PLATFORM_X11)) return makeX11Display();
    return lastGlfwError;
}

}  // namespace toolkit::display
