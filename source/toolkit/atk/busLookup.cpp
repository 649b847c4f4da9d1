#include "busLookup.hpp"

#include <cstdlib>

namespace toolkit::atk {

namespace {

bool nonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

BusLookup fromSessionBus(bool sessionBus) {
    return sessionBus ? BusLookup{BusSource::launcher, {}} : BusLookup{};
}

}  // namespace

// The bridge's order: NO_AT_BRIDGE, AT_SPI_BUS_ADDRESS, the X root window
// (unless on Wayland), then org.a11y.Bus on the session bus.
BusLookup firstBusLookup(const BusEnvironment& environment) {
    // Read with atoi, as the bridge reads it.
    if (environment.noAtBridge != nullptr && std::atoi(environment.noAtBridge) == 1) return {};
    if (nonEmpty(environment.atSpiBusAddress)) return {BusSource::address, environment.atSpiBusAddress};
    if (environment.display != nullptr && environment.waylandDisplay == nullptr)
        return {BusSource::rootWindow, environment.display};
    return fromSessionBus(environment.sessionBus);
}

BusLookup afterRootWindow(const std::optional<std::string>& property, bool sessionBus) {
    if (!property) return {};
    if (!property->empty()) return {BusSource::address, *property};
    return fromSessionBus(sessionBus);
}

}  // namespace toolkit::atk
