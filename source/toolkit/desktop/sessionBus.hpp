// Where the session bus is, looked up the way the D-Bus libraries look before
// they fall back to launching a bus of their own (dbus-launch under X11),
// which a program must never make happen.
#pragma once

#include <optional>
#include <string>

namespace toolkit::desktop {

// DBUS_SESSION_BUS_ADDRESS unless it asks for autolaunch, else the socket
// $XDG_RUNTIME_DIR/bus when it is ours; nullopt when neither is there.
std::optional<std::string> sessionBusAddress();

}  // namespace toolkit::desktop
