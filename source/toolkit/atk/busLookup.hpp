// Where the AT-SPI bridge will look for the accessibility bus, decided from
// the environment in the bridge's own order, so that the probe asks exactly
// the buses the bridge will then use.
#pragma once

#include <optional>
#include <string>

namespace toolkit::atk {

// What the environment holds; nullptr where a variable is unset.
struct BusEnvironment {
    const char* noAtBridge = nullptr;
    const char* atSpiBusAddress = nullptr;
    const char* display = nullptr;
    const char* waylandDisplay = nullptr;
    // A session bus that can be reached without launching one.
    bool sessionBus = false;
};

enum class BusSource {
    none,        // no bus, or the bridge switched off: start nothing
    address,     // the accessibility bus at `address`
    rootWindow,  // the AT_SPI_BUS property of the root window of display `address`, then afterRootWindow
    launcher,    // ask org.a11y.Bus on the session bus for the address
};

struct BusLookup {
    BusSource source = BusSource::none;
    std::string address;
    bool operator==(const BusLookup&) const = default;
};

BusLookup firstBusLookup(const BusEnvironment& environment);

// After reading the root window's property: nullopt when the display could
// not be opened (the bridge would warn), empty when the property is not set.
BusLookup afterRootWindow(const std::optional<std::string>& property, bool sessionBus);

}  // namespace toolkit::atk
