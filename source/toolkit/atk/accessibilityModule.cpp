#include "accessibilityModule.hpp"

#include <type_traits>

// C linkage, so the program finds it by a plain name; the check keeps the
// type the program calls it by and the one defined here the same.
extern "C" __attribute__((visibility("default"))) toolkit::atk::Accessibility* digitshifterStartAccessibility(
    toolkit::Application& application, toolkit::Window& window, toolkit::atk::WindowAccess& access) {
    static_assert(std::is_same_v<decltype(&digitshifterStartAccessibility), toolkit::atk::StartAccessibility>);
    return toolkit::atk::Accessibility::start(application, window, access).release();
}
