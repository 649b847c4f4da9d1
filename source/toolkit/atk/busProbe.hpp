// Whether the accessibility bus that the bridge would join answers. The
// bridge itself would print warnings when there is none, its session bus
// lookup lets libdbus autolaunch a bus daemon, and it talks to both buses
// synchronously; so it is only started once this has found, the way the
// bridge would, buses that answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "busLookup.hpp"

struct DBusConnection;

namespace toolkit::atk {

// A private connection to the bus at the address that has said Hello, or
// nullptr when it did not answer by the deadline. Blocks: off the UI thread.
DBusConnection* joinBus(const std::string& address, std::chrono::steady_clock::time_point deadline);
void leaveBus(DBusConnection* connection);

// sessionBus: one can be reached without launching one. Blocks: run it off
// the UI thread. Every call waits at most until the deadline, but a bus that
// takes a connection and never authenticates holds it for as long as it
// stalls, so nobody may wait for this to return.
// The address of the bus that answered, or nothing.
std::optional<std::string> answeringAccessibilityBus(const BusLookup& lookup, bool sessionBus,
                                                     std::chrono::steady_clock::time_point deadline);

}  // namespace toolkit::atk
