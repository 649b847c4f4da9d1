// The Wayland side: GLFW's Wayland connection read with libwayland's own
// protocol, key names from the compositor's keymap (through GLFW), the
// output's buffer scale, and the clipboard and PRIMARY through devices of our own.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3native.h>
#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <numeric>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "glibWait.hpp"
#include "platformDisplays.hpp"
#include "waylandOutputScale.hpp"
#include "waylandPrimarySource.hpp"
#include "waylandSelectionReader.hpp"

namespace toolkit::display {

namespace {

// The process's timer descriptors. GLFW repeats held keys from a timer of its
// own that only its own wait polls; the one made while it started is watched
// here too, so a held key repeats while the loop sleeps.
std::set<int> timerDescriptors() {
    std::set<int> timers;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return timers;
    while (const dirent* entry = readdir(folder)) {
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        std::array<char, 64> target{};
        const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
        if (length > 0 && std::string(target.data(), static_cast<std::size_t>(length)) == "anon_inode:[timerfd]")
            timers.insert(std::atoi(entry->d_name));
    }
    closedir(folder);
    return timers;
}

std::set<int> timersBeforeGlfw;

// X keysyms of the keys that type nothing, which GLFW does not name.
unsigned functionKeysym(int key) {
    switch (key) {
    case GLFW_KEY_ESCAPE: return 0xff1b;
    case GLFW_KEY_ENTER: return 0xff0d;
    case GLFW_KEY_KP_ENTER: return 0xff8d;
    case GLFW_KEY_TAB: return 0xff09;
    case GLFW_KEY_BACKSPACE: return 0xff08;
    case GLFW_KEY_INSERT: return 0xff63;
    case GLFW_KEY_DELETE: return 0xffff;
    case GLFW_KEY_RIGHT: return 0xff53;
    case GLFW_KEY_LEFT: return 0xff51;
    case GLFW_KEY_DOWN: return 0xff54;
    case GLFW_KEY_UP: return 0xff52;
    case GLFW_KEY_PAGE_UP: return 0xff55;
    case GLFW_KEY_PAGE_DOWN: return 0xff56;
    case GLFW_KEY_HOME: return 0xff50;
    case GLFW_KEY_END: return 0xff57;
    case GLFW_KEY_CAPS_LOCK: return 0xffe5;
    case GLFW_KEY_NUM_LOCK: return 0xff7f;
    case GLFW_KEY_MENU: return 0xff67;
    case GLFW_KEY_SPACE: return 0x20;
    case GLFW_KEY_LEFT_SHIFT: return 0xffe1;
    case GLFW_KEY_RIGHT_SHIFT: return 0xffe2;
    case GLFW_KEY_LEFT_CONTROL: return 0xffe3;
    case GLFW_KEY_RIGHT_CONTROL: return 0xffe4;
    case GLFW_KEY_LEFT_ALT: return 0xffe9;
    case GLFW_KEY_RIGHT_ALT: return 0xffea;
    case GLFW_KEY_LEFT_SUPER: return 0xffeb;
    case GLFW_KEY_RIGHT_SUPER: return 0xffec;
    default: break;
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F24) return 0xffbe + static_cast<unsigned>(key - GLFW_KEY_F1);
    return 0;
}

// A printable key's keysym: Latin-1 is its own code point, the rest of
// Unicode is offset by 0x1000000.
unsigned characterKeysym(unsigned codePoint) {
    if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) return codePoint;
    return 0x1000000 + codePoint;
}

class WaylandDisplay final : public DisplayServer {
public:
    WaylandDisplay() : display_(glfwGetWaylandDisplay()) {
        for (const int timer : timerDescriptors())
            if (!timersBeforeGlfw.contains(timer)) descriptors_.push_back(timer);
        descriptors_.insert(descriptors_.begin(), wl_display_get_fd(display_));
        expectedScale_ = expectedScaleOnPrimary();
    }

    bool wait(std::optional<double> timeoutSeconds) override {
        // Events already read but not dispatched: GLFW's next poll takes them.
        if (wl_display_prepare_read(display_) != 0) return false;
        wl_display_flush(display_);
        const GlibWait::Woken woken = glib_.poll(descriptors_, timeoutSeconds);
        // Reads only when the connection has something; otherwise lets go.
        if (woken.readable) wl_display_read_events(display_);
        else wl_display_cancel_read(display_);
        return woken.timedOut;
    }

    KeyName keyName(int key, int scancode, int mods) const override {
        KeyName name;
        // Wayland's key numbers are evdev's; X's are 8 higher.
        name.keycode = static_cast<unsigned short>(scancode + 8);
        name.keysym = functionKeysym(key);
        if (name.keysym != 0) {
            if (key == GLFW_KEY_SPACE) name.text = " ";
            // Shift+Tab is ISO_Left_Tab, as X names it.
            if (key == GLFW_KEY_TAB && (mods & GLFW_MOD_SHIFT)) name.keysym = 0xfe20;
            return name;
        }
        // By the key's own number: `key` may already be the one its letter names.
        const char* typed = glfwGetKeyName(GLFW_KEY_UNKNOWN, scancode);
        if (typed == nullptr || *typed == '\0') return name;
        name.text = typed;
        // GLFW names the first level only; Shift gives a capital at least.
        if ((mods & GLFW_MOD_SHIFT) && name.text.size() == 1)
            name.text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name.text[0])));
        name.keysym = characterKeysym(g_utf8_get_char(name.text.c_str()));
        return name;
    }

    // Laid out in the compositor's units; the buffer is drawn at the
    // output's scale, and the font rasterised for it.
    DrawingScale scale() const override { return scaleFor(expectedScale_); }

    DrawingScale scaleFor(float contentScale) const override { return {1.0f, std::max(contentScale, 1.0f)}; }

    // A size whose product with the scale, in wp_fractional_scale_v1's 120ths, is whole.
    int wholePixelUnits(int units) const override {
        const int numerator = static_cast<int>(std::lround(expectedScale_ * 120.0f));
        const int step = 120 / std::gcd(numerator, 120);
        return (units + step - 1) / step * step;
    }

    // GLFW presents nothing of a hidden window, and Mesa made the first buffer
    // as the window was made: the first frame shown has that size.
    bool firstBufferKeepsOpeningSize() const override { return true; }

    int swapInterval() const override { return 0; }

    // GLFW reads no input method on Wayland.
    void firstPictureShown() override {}

    // A failed read leaves its error on the display; a failed write may
    // not (libwayland keeps EPIPE for the reads that may still come), but
    // fails again.
    std::optional<std::string> lostConnection() override {
        int error = wl_display_get_error(display_);
        if (error == 0 && wl_display_flush(display_) < 0 && errno != EAGAIN) error = errno;
        if (error == 0) return std::nullopt;
        if (error == EPIPE || error == ECONNRESET) return "the compositor closed the connection";
        return std::strerror(error);
    }

    // The last input event's serial: the key or drag that selected the text.
    void setPrimarySelection(const std::string& text) override {
        primary_.offer(selections_.primaryManager(), selections_.primaryDevice(), text, glfwGetWaylandInputSerial());
    }

    bool selectionOffered(Selection which) override { return selections_.offered(which); }

    void requestSelection(Selection which, TextArrived arrived) override {
        selections_.request(which, std::move(arrived));
    }

    void dropSelectionRequest() override { selections_.drop(); }

private:
    float expectedScaleOnPrimary() const {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
        if (mode == nullptr) return primaryMonitorScale();
        const auto whole = static_cast<int>(primaryMonitorScale());
        return expectedWindowScale(display_, glfwGetWaylandMonitor(monitor), {mode->width, mode->height, whole});
    }

    wl_display* display_;
    float expectedScale_ = 1.0f;
    std::vector<int> descriptors_;
    GlibWait glib_;
    WaylandSelectionReader selections_{display_};
    WaylandPrimarySource primary_;
};

}  // namespace

void rememberTimersBeforeGlfw() { timersBeforeGlfw = timerDescriptors(); }

std::unique_ptr<DisplayServer> makeWaylandDisplay() { return std::make_unique<WaylandDisplay>(); }

}  // namespace toolkit::display
