// Which bus the accessibility probe asks, in the bridge's order: asking a
// different one than the bridge then joins would start it on a bus that was
// never checked, or keep it off one that answers.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "toolkit/atk/busLookup.hpp"

namespace {

using toolkit::atk::afterRootWindow;
using toolkit::atk::BusEnvironment;
using toolkit::atk::BusLookup;
using toolkit::atk::BusSource;
using toolkit::atk::firstBusLookup;

// One environment and the lookup it must lead to. Members a row leaves out keep their defaults, so
// a row spells out only what matters to it.
struct EnvironmentCase {
    const char* name;
    BusEnvironment environment;
    BusLookup expected;
};

// The rows pin down precedence by setting several sources at once: the switch beats everything,
// then comes the address, then the root window, then the launcher. In addressBeforeRootWindow all
// three sources are there and the address wins; without an address, display ":7.0" wins over the
// session bus. A Wayland display takes the root window out, which leaves the launcher if there is
// a session bus and otherwise a default lookup, written {}.
const EnvironmentCase environmentCases[] = {
    {"nothingAtAll", {}, {}},
    {"sessionBusOnly", {.sessionBus = true}, {BusSource::launcher, ""}},
    {"switchedOff", {.noAtBridge = "1", .atSpiBusAddress = "unix:path=/a", .display = ":1", .sessionBus = true}, {}},
    // The bridge reads the switch with atoi: only 1 switches it off.
    {"switchReadAsNumber", {.noAtBridge = "1x", .sessionBus = true}, {}},
    {"switchZeroLeavesItOn", {.noAtBridge = "0", .sessionBus = true}, {BusSource::launcher, ""}},
    {"switchTwoLeavesItOn", {.noAtBridge = "2", .atSpiBusAddress = "unix:path=/a"}, {BusSource::address, "unix:path=/a"}},
    {"addressBeforeRootWindow", {.atSpiBusAddress = "unix:path=/a", .display = ":1", .sessionBus = true},
     {BusSource::address, "unix:path=/a"}},
    {"emptyAddressIsUnset", {.atSpiBusAddress = "", .display = ":1"}, {BusSource::rootWindow, ":1"}},
    {"rootWindowBeforeSessionBus", {.display = ":7.0", .sessionBus = true}, {BusSource::rootWindow, ":7.0"}},
    {"waylandSkipsTheRootWindow", {.display = ":1", .waylandDisplay = "wayland-0", .sessionBus = true},
     {BusSource::launcher, ""}},
    {"waylandWithoutSessionBus", {.display = ":1", .waylandDisplay = "wayland-0"}, {}},
};

// GoogleTest finds this through the argument's namespace and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const EnvironmentCase& test, std::ostream* out) { *out << test.name; }

class FirstBusLookup : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(FirstBusLookup, followsTheBridgesOrder) {
    const BusLookup lookup = firstBusLookup(GetParam().environment);
    // Source and address are compared apart, so a failure tells which of them is wrong. For a root
    // window lookup the address carries the display's name.
    EXPECT_EQ(lookup.source, GetParam().expected.source);
    EXPECT_EQ(lookup.address, GetParam().expected.address);
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Environments, FirstBusLookup, testing::ValuesIn(environmentCases),
                         [](const testing::TestParamInfo<EnvironmentCase>& param) { return param.param.name; });

struct RootWindowCase {
    const char* name;
    // Three states: nullopt when the display could not be opened, an empty string when it has no
    // such property, otherwise the bus address.
    std::optional<std::string> property;
    bool sessionBus;
    BusLookup expected;
};

// An empty property falls through to the launcher only with a session bus. The nullopt row sets
// sessionBus to true on purpose: it shows that a failed display ends the lookup even though the
// launcher could be asked.
const RootWindowCase rootWindowCases[] = {
    {"propertyNamesTheBus", "unix:path=/a11y", true, {BusSource::address, "unix:path=/a11y"}},
    {"noPropertyAsksTheSessionBus", "", true, {BusSource::launcher, ""}},
    {"noPropertyNoSessionBus", "", false, {}},
    // The bridge would warn about the display; the session bus is not asked then.
    {"displayNotOpened", std::nullopt, true, {}},
};

void PrintTo(const RootWindowCase& test, std::ostream* out) { *out << test.name; }

class AfterRootWindow : public testing::TestWithParam<RootWindowCase> {};

// Covers the second step, taken after a first lookup that named the root window: what was read
// there, plus whether a session bus exists, decides the final source.
TEST_P(AfterRootWindow, goesOnAsTheBridgeDoes) {
    const BusLookup lookup = afterRootWindow(GetParam().property, GetParam().sessionBus);
    EXPECT_EQ(lookup.source, GetParam().expected.source);
    EXPECT_EQ(lookup.address, GetParam().expected.address);
}

INSTANTIATE_TEST_SUITE_P(Properties, AfterRootWindow, testing::ValuesIn(rootWindowCases),
                         [](const testing::TestParamInfo<RootWindowCase>& param) { return param.param.name; });

}  // namespace
