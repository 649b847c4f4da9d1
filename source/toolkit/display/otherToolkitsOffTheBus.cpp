/*
 * Sets NO_AT_BRIDGE to 1 for the object's lifetime, unless the session already set it, even to an
 * empty value.
 */
#include "otherToolkitsOffTheBus.hpp"

#include <cstdlib>

namespace toolkit::display {

namespace {

constexpr const char* bridgeOff = "NO_AT_BRIDGE";

}  // namespace

OtherToolkitsOffTheBus::OtherToolkitsOffTheBus() : set_(std::getenv(bridgeOff) == nullptr) {
    if (set_) setenv(bridgeOff, "1", 0);
}

OtherToolkitsOffTheBus::~OtherToolkitsOffTheBus() {
    if (set_) unsetenv(bridgeOff);
}

}  // namespace toolkit::display
