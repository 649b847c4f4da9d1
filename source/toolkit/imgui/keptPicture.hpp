// The last picture drawn, kept in a framebuffer object of the window's size
// where EGL cannot tell how old the back buffer is: frames repair it, and
// each one shown is copied whole to the back buffer. OpenGL 2.1 with the
// EXT framebuffer object and blit extensions.
#pragma once

namespace toolkit::imgui {

class KeptPicture {
public:
    KeptPicture();
    ~KeptPicture();
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    bool available() const { return available_; }

    // Draws go to the kept picture from now; true when it was made anew
    // (first use, a new size), so holds nothing yet.
    bool bind(int width, int height);

    // The kept picture to the back buffer, and draws go there again.
    void copyToWindow();

private:
    bool available_ = false;
    unsigned framebuffer_ = 0;
    unsigned texture_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace toolkit::imgui
