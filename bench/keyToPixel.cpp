// Times a typed digit on X11 from the key press that XTEST sends to the first
// damage of the window that follows (XDamage): what a person waits for before
// the digit shows. Each press waits for the window to be quiet first, and the
// digit is taken out again with BackSpace before the next one.
//
// Usage: keyToPixel --display NAME --window ID [--presses N] [--digit D]
// Prints each time in ms, one line, space separated. With --count-seconds S
// it presses nothing and prints how many damages the window had in S seconds
// (that a caret blinks, say).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "processControl.hpp"

namespace {

constexpr double quietMs = 300;
constexpr double timeoutMs = 5000;

struct Watch {
    Display* display = nullptr;
    ::Window window = 0;
    Damage damage = 0;
    int damageEvent = 0;
};

// Waits up to untilMs for a damage of the window; its time, or negative.
double nextDamage(Watch& watch, double untilMs) {
    for (;;) {
        while (XPending(watch.display) > 0) {
            XEvent event;
            XNextEvent(watch.display, &event);
            if (event.type == watch.damageEvent + XDamageNotify) {
                const double at = monotonicMs();
                XDamageSubtract(watch.display, watch.damage, 0, 0);
                return at;
            }
        }
        const double left = untilMs - monotonicMs();
        if (left <= 0) return -1;
        pollfd ready{ConnectionNumber(watch.display), POLLIN, 0};
        poll(&ready, 1, static_cast<int>(std::ceil(left)));
    }
}

void waitQuiet(Watch& watch) {
    const double deadline = monotonicMs() + timeoutMs;
    while (nextDamage(watch, monotonicMs() + quietMs) >= 0)
        if (monotonicMs() > deadline) throw std::runtime_error("the window never stayed quiet for 300 ms");
}

void key(Watch& watch, const char* name, bool press) {
    const KeyCode code = XKeysymToKeycode(watch.display, XStringToKeysym(name));
    XTestFakeKeyEvent(watch.display, code, press ? True : False, CurrentTime);
    XFlush(watch.display);
}

void tap(Watch& watch, const char* name) {
    key(watch, name, true);
    key(watch, name, false);
}

}  // namespace

int main(int argc, char** argv) {
    std::string displayName;
    ::Window window = 0;
    int presses = 20;
    std::string digit = "7";
    double countSeconds = 0;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--display") displayName = argv[index + 1];
        else if (option == "--window") window = std::stoul(argv[index + 1], nullptr, 0);
        else if (option == "--presses") presses = std::stoi(argv[index + 1]);
        else if (option == "--digit") digit = argv[index + 1];
        else if (option == "--count-seconds") countSeconds = std::stod(argv[index + 1]);
        else {
            std::cerr << "keyToPixel: unknown option " << option << '\n';
            return 2;
        }
    }
    Watch watch;
    watch.display = XOpenDisplay(displayName.c_str());
    int damageError = 0;
    if (watch.display == nullptr || window == 0 ||
        !XDamageQueryExtension(watch.display, &watch.damageEvent, &damageError)) {
        std::cerr << "usage: keyToPixel --display NAME --window ID [--presses N] [--digit D]\n";
        return 2;
    }
    watch.window = window;
    watch.damage = XDamageCreate(watch.display, window, XDamageReportNonEmpty);
    XSync(watch.display, False);
    if (countSeconds > 0) {
        const double until = monotonicMs() + countSeconds * 1000;
        int damages = 0;
        while (nextDamage(watch, until) >= 0) ++damages;
        std::printf("%d\n", damages);
        XCloseDisplay(watch.display);
        return 0;
    }
    try {
        for (int press = 0; press < presses; ++press) {
            waitQuiet(watch);
            const double pressedAt = monotonicMs();
            key(watch, digit.c_str(), true);
            const double shownAt = nextDamage(watch, pressedAt + timeoutMs);
            key(watch, digit.c_str(), false);
            if (shownAt < 0) throw std::runtime_error("a typed digit changed nothing in the window");
            std::printf("%s%.2f", press == 0 ? "" : " ", shownAt - pressedAt);
            waitQuiet(watch);
            tap(watch, "BackSpace");
        }
        std::printf("\n");
    } catch (const std::exception& failure) {
        std::cerr << "keyToPixel: " << failure.what() << '\n';
        return 1;
    }
    XCloseDisplay(watch.display);
    return 0;
}
