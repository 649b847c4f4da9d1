/*
 * Draws into a texture behind a framebuffer object and blits it to the back buffer. The
 * constructor loads the extension functions and settles available(); bind() makes or resizes the
 * texture and directs drawing to it, and copyToWindow() shows it and directs drawing back. The
 * OpenGL context must be current from construction to destruction, and bind() may be called only
 * while available() is true, since the function pointers can be null otherwise.
 */
#include "keptPicture.hpp"

#include <GLFW/glfw3.h>
#include <GL/glext.h>

namespace toolkit::imgui {

namespace {

// Asked of the context, since OpenGL 2.1 has them only as extensions.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSEXTPROC generate = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC remove = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC status = nullptr;
    PFNGLBLITFRAMEBUFFEREXTPROC blit = nullptr;
};

FramebufferFunctions functions;

template <typename Function>
void load(Function& function, const char* name) {
    function = reinterpret_cast<Function>(glfwGetProcAddress(name));
}

}  // namespace

KeptPicture::KeptPicture() {
    if (!glfwExtensionSupported("GL_EXT_framebuffer_object") || !glfwExtensionSupported("GL_EXT_framebuffer_blit"))
        return;
    load(functions.generate, "glGenFramebuffersEXT");
    load(functions.remove, "glDeleteFramebuffersEXT");
    load(functions.bind, "glBindFramebufferEXT");
    load(functions.attach, "glFramebufferTexture2DEXT");
    load(functions.status, "glCheckFramebufferStatusEXT");
    load(functions.blit, "glBlitFramebufferEXT");
    available_ = functions.generate != nullptr && functions.remove != nullptr && functions.bind != nullptr &&
                 functions.attach != nullptr && functions.status != nullptr && functions.blit != nullptr;
}

KeptPicture::~KeptPicture() {
    // A non-zero name means that bind() ran, so the function pointer was loaded.
    if (framebuffer_ != 0) functions.remove(1, &framebuffer_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

bool KeptPicture::bind(int width, int height) {
    const bool fresh = framebuffer_ == 0 || width != width_ || height != height_;
    if (framebuffer_ == 0) {
        functions.generate(1, &framebuffer_);
        glGenTextures(1, &texture_);
    }
    functions.bind(GL_FRAMEBUFFER_EXT, framebuffer_);
    if (fresh) {
        // The caller's texture binding is put back below, so drawing code that relies on it is not
        // disturbed.
        GLint boundTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter wants mipmaps, and this texture has only level 0.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
        functions.attach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture_, 0);
        width_ = width;
        height_ = height;
        if (functions.status(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
            // Drawn whole into the back buffer from now on, as before.
            functions.bind(GL_FRAMEBUFFER_EXT, 0);
            // available() can turn false within this call, which still returns true with the back
            // buffer bound, so an answer taken before it no longer holds.
            available_ = false;
        }
    }
    return fresh;
}

void KeptPicture::copyToWindow() {
    // Only the draw side moves to the window; the read side stays on the framebuffer that bind()
    // set, which makes it the source of the blit.
    functions.bind(GL_DRAW_FRAMEBUFFER_EXT, 0);
    functions.blit(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    functions.bind(GL_FRAMEBUFFER_EXT, 0);
}

}  // namespace toolkit::imgui
