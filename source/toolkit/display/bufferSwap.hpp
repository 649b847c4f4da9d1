// How the window's back buffer is kept and shown through EGL: how old the
// picture in it is (EGL_EXT_buffer_age, or a preserved swap), and a swap
// that tells the display server which rectangles changed
// (EGL_KHR/EXT_swap_buffers_with_damage). Without them, or on GLX, the back
// buffer's picture is unknown and the whole of it is handed over.
#pragma once

#include <cstdint>
#include <vector>

struct GLFWwindow;

namespace toolkit::display {

// In pixels, from the bottom left as EGL and OpenGL count.
struct SwapRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class BufferSwap {
public:
    // With the window's context current.
    explicit BufferSwap(GLFWwindow* window);

    // Whether the back buffer's age is known: then a frame need only repair
    // what changed since the picture it holds.
    bool knowsBufferAge() const { return queryAge_ != nullptr || preserved_; }

    // In swaps: 1 for the picture shown last; 0 when unknown or undefined.
    int bufferAge() const;

    // Shows the back buffer; `damage` empty hands over all of it. False when
    // nothing was shown: a Wayland window not mapped yet, which GLFW's own
    // swap skips too, since swapping a hidden window there would show it.
    bool swap(const std::vector<SwapRect>& damage);

    // EGL's eglQuerySurface and eglSwapBuffersWithDamageKHR, spelled without
    // its headers, which bring Xlib's macros along.
    using QuerySurface = unsigned (*)(void*, void*, std::int32_t, std::int32_t*);
    using SwapWithDamage = unsigned (*)(void*, void*, const std::int32_t*, std::int32_t);

private:
    GLFWwindow* window_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    QuerySurface queryAge_ = nullptr;
    SwapWithDamage swapWithDamage_ = nullptr;
    bool preserved_ = false;
    bool swappedOnce_ = false;
};

}  // namespace toolkit::display
