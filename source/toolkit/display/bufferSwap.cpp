/*
 * Swaps a GLFW window's buffers, passing the changed rectangles to EGL where it accepts them, and
 * reports the age of the back buffer's contents. The constructor looks up once what the display
 * offers; bufferAge and swap then choose by the pointers and flags it set. Age comes from EGL's
 * buffer age extension or, failing that, from a surface switched to preserved swaps. An age of 0
 * means the old contents can't be relied on and the whole frame must be drawn.
 */
#include "bufferSwap.hpp"

#define GLFW_EXPOSE_NATIVE_EGL
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>

namespace toolkit::display {

// Calling through a function pointer of another type is undefined, so a mismatch between
// BufferSwap's pointer types and EGL's stops the build.
static_assert(std::is_same_v<BufferSwap::QuerySurface, PFNEGLQUERYSURFACEPROC> &&
              std::is_same_v<BufferSwap::SwapWithDamage, PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC> &&
              std::is_same_v<BufferSwap::SwapWithDamage, PFNEGLSWAPBUFFERSWITHDAMAGEEXTPROC>);

namespace {

bool offers(const char* extensions, const char* name) {
    // Compares whole words, since one extension's name may be the beginning of another's. A null
    // list offers nothing.
    std::istringstream words(extensions != nullptr ? extensions : "");
    for (std::string word; words >> word;)
        if (word == name) return true;
    return false;
}

// GLFW loads libEGL itself, only when the context is made through it, so its
// functions are asked of EGL rather than linked.
template <typename Function>
Function eglFunction(const char* name) {
    return reinterpret_cast<Function>(glfwGetProcAddress(name));
}

}  // namespace

BufferSwap::BufferSwap(GLFWwindow* window) : window_(window) {
    // The EGL handles and functions below exist only for a context made through EGL.
    if (glfwGetWindowAttrib(window, GLFW_CONTEXT_CREATION_API) != GLFW_EGL_CONTEXT_API) return;
    display_ = glfwGetEGLDisplay();
    surface_ = glfwGetEGLSurface(window);
    const auto queryString = eglFunction<PFNEGLQUERYSTRINGPROC>("eglQueryString");
    if (display_ == EGL_NO_DISPLAY || surface_ == EGL_NO_SURFACE || queryString == nullptr) return;
    const char* extensions = queryString(display_, EGL_EXTENSIONS);
    if (offers(extensions, "EGL_KHR_swap_buffers_with_damage"))
        swapWithDamage_ = eglFunction<SwapWithDamage>("eglSwapBuffersWithDamageKHR");
    else if (offers(extensions, "EGL_EXT_swap_buffers_with_damage"))
        swapWithDamage_ = eglFunction<SwapWithDamage>("eglSwapBuffersWithDamageEXT");
    if (offers(extensions, "EGL_EXT_buffer_age")) {
        // With real ages to query, preserved swaps are not tried.
        queryAge_ = eglFunction<QuerySurface>("eglQuerySurface");
        return;
    }
    // A preserved swap keeps the back buffer as it was drawn: its age is 1.
    const auto querySurface = eglFunction<PFNEGLQUERYSURFACEPROC>("eglQuerySurface");
    const auto chooseConfig = eglFunction<PFNEGLCHOOSECONFIGPROC>("eglChooseConfig");
    const auto configAttribute = eglFunction<PFNEGLGETCONFIGATTRIBPROC>("eglGetConfigAttrib");
    const auto surfaceAttribute = eglFunction<PFNEGLSURFACEATTRIBPROC>("eglSurfaceAttrib");
    if (querySurface == nullptr || chooseConfig == nullptr || configAttribute == nullptr || surfaceAttribute == nullptr)
        return;
    EGLint configId = 0;
    // EGL has no direct way from a surface to its config, only to the config's id; choosing by
    // that id gives back the one config that has it.
    querySurface(display_, surface_, EGL_CONFIG_ID, &configId);
    const EGLint wanted[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    EGLint surfaceType = 0;
    // Preserved swaps may only be requested if the config's surface type includes that bit; EGL
    // refuses the attribute otherwise.
    if (chooseConfig(display_, wanted, &config, 1, &found) != EGL_TRUE || found != 1 ||
        configAttribute(display_, config, EGL_SURFACE_TYPE, &surfaceType) != EGL_TRUE ||
        (surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) == 0)
        return;
    preserved_ = surfaceAttribute(display_, surface_, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) == EGL_TRUE;
}

int BufferSwap::bufferAge() const {
    if (queryAge_ != nullptr) {
        EGLint age = 0;
        // A failed query counts as age 0.
        return queryAge_(display_, surface_, EGL_BUFFER_AGE_EXT, &age) == EGL_TRUE ? age : 0;
    }
    // Before the first swap there is no earlier frame to have been preserved.
    return preserved_ && swappedOnce_ ? 1 : 0;
}

bool BufferSwap::swap(const std::vector<SwapRect>& damage) {
    // A hidden window on Wayland is not swapped: the caller gets false, and swappedOnce_ stays as
    // it was.
    if (glfwGetPlatform() == GLFW_PLATFORM_WAYLAND && glfwGetWindowAttrib(window_, GLFW_VISIBLE) == 0) return false;
    // Without rectangles the plain swap is used, which presents the whole surface.
    if (swapWithDamage_ == nullptr || damage.empty()) {
        glfwSwapBuffers(window_);
    } else {
        // EGL takes a flat list of x, y, width and height for each rectangle, measured from the
        // surface's bottom left, so SwapRect must be exactly four EGLints in that order. Two
        // rectangles become eight numbers, but the count passed is 2.
        static_assert(sizeof(SwapRect) == 4 * sizeof(EGLint));
        std::vector<EGLint> rects(4 * damage.size());
        std::memcpy(rects.data(), damage.data(), rects.size() * sizeof(EGLint));
        swapWithDamage_(display_, surface_, rects.data(), static_cast<EGLint>(damage.size()));
    }
    swappedOnce_ = true;
    return true;
}

}  // namespace toolkit::display
