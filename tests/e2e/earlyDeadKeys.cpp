// Types ´ and e through XTest into a GLFW window whose X input method
// glfwInit left for later, at one moment of its opening, and prints the
// characters the window got (UTF-8, one line). The moment is the argument:
//   keysFirst          the keys come before the method is opened
//   openedWhileFocused opened after the window took the keyboard
//   openedBeforeFocus  opened before the window is shown
// Status 0 when characters came, 1 when none came, 2 on a set-up failure.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace {

std::string typed;
bool focused = false;

void appendUtf8(GLFWwindow*, unsigned codepoint) {
    char text[6];
    typed.append(text, static_cast<std::size_t>(g_unichar_to_utf8(codepoint, text)));
}

void noteFocus(GLFWwindow*, int isFocused) { focused = isFocused == GLFW_TRUE; }

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const double deadline = glfwGetTime() + seconds;
    while (!done()) {
        if (glfwGetTime() > deadline) return false;
        glfwWaitEventsTimeout(0.02);
    }
    return true;
}

bool typeDeadAcuteE(Display* display) {
    for (const KeySym keysym : {XK_dead_acute, XK_e}) {
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code == 0) return false;
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
    return true;
}

int fail(const char* why) {
    std::fprintf(stderr, "earlyDeadKeys: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view moment = argc == 2 ? argv[1] : "";
    if (moment != "keysFirst" && moment != "openedWhileFocused" && moment != "openedBeforeFocus")
        return fail("usage: earlyDeadKeys keysFirst|openedWhileFocused|openedBeforeFocus");

    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    glfwInitHint(GLFW_X11_INPUT_METHOD_LATER, GLFW_TRUE);
    if (glfwInit() != GLFW_TRUE) return fail("no X display");
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* window = glfwCreateWindow(200, 100, "earlyDeadKeys", nullptr, nullptr);
    if (window == nullptr) return fail("no window");
    glfwSetCharCallback(window, appendUtf8);
    glfwSetWindowFocusCallback(window, noteFocus);
    Display* display = glfwGetX11Display();

    if (moment == "openedBeforeFocus") glfwOpenX11InputMethod();
    glfwShowWindow(window);
    XSetInputFocus(display, glfwGetX11Window(window), RevertToParent, CurrentTime);
    // The FocusIn is taken before the input method is there to hear of it.
    if (!waitUntil([] { return focused; }, 10.0)) return fail("the window never took the keyboard");
    if (moment == "openedWhileFocused") glfwOpenX11InputMethod();

    if (!typeDeadAcuteE(display)) return fail("the keyboard layout has no dead acute");
    // A key typed uncomposed may come as two characters: a moment more for the second.
    const bool arrived = waitUntil([] { return !typed.empty(); }, 10.0);
    waitUntil([] { return false; }, 0.2);
    std::printf("%s\n", typed.c_str());
    glfwDestroyWindow(window);
    glfwTerminate();
    return arrived ? 0 : 1;
}
