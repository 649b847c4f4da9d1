// The desktop's light or dark preference, read from the XDG desktop portal's
// Settings interface and followed while the program runs. It speaks D-Bus
// through GLib on GLib's default main context, so its answers arrive on
// whichever thread iterates that context (the window's loop).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

using GVariant = struct _GVariant;

namespace toolkit::desktop {

// Numbered as the portal numbers them.
enum class ColorScheme { noPreference = 0, dark = 1, light = 2 };

// The scheme that a value of the portal's color-scheme setting names. Some
// portals wrap Read's answer in one variant more than the value itself has.
ColorScheme colorSchemeFrom(GVariant* value);

class ColorSchemeWatch {
public:
    // Starts asking at once, without waiting. With no session bus it never
    // asks: GLib would otherwise start a bus of its own.
    ColorSchemeWatch();
    ~ColorSchemeWatch();
    ColorSchemeWatch(const ColorSchemeWatch&) = delete;
    ColorSchemeWatch& operator=(const ColorSchemeWatch&) = delete;

    ColorScheme current() const;

    // Called with every change of the scheme, the first answer included.
    void onChange(std::function<void(ColorScheme)> changed);

    // Runs GLib's default main context until the first answer (or its
    // failure) is in, for at most limit; returns at once when nothing is asked.
    void awaitAnswer(std::chrono::milliseconds limit);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace toolkit::desktop
