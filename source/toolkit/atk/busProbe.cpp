#include "busProbe.hpp"

#include <dbus/dbus.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace toolkit::atk {

namespace {

using Clock = std::chrono::steady_clock;

// What is left until the deadline, or nullopt when nothing is.
std::optional<int> millisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    return static_cast<int>(left);
}

// The bus's reply, or nullptr after an error reply or the deadline; the caller unrefs it.
DBusMessage* ask(DBusConnection* connection, DBusMessage* message, Clock::time_point deadline) {
    const auto left = millisecondsLeft(deadline);
    if (!left || message == nullptr) return nullptr;
    return dbus_connection_send_with_reply_and_block(connection, message, *left, nullptr);
}

// The AT_SPI_BUS property of the X root window, empty when it has none;
// nullopt when the display cannot be opened. Through XCB: half the time of
// an Xlib connection.
std::optional<std::string> rootWindowBusAddress(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    // The bridge opens the display without its screen number: the first screen's root.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::string address;
    // Only if the atom exists, so that looking does not create it.
    constexpr const char name[] = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (property != nullptr) {
            if (property->type == XCB_ATOM_STRING && property->format == 8)
                address.assign(static_cast<const char*>(xcb_get_property_value(property)),
                               static_cast<std::size_t>(xcb_get_property_value_length(property)));
            std::free(property);
        }
    }
    std::free(atom);
    xcb_disconnect(connection);
    // Up to a terminating NUL, as the bridge reads it.
    return address.substr(0, address.find('\0'));
}

// Whether a message bus at the address authenticates us and answers Hello.
// A private connection, closed again: the bridge opens its own.
bool busAnswers(const std::string& address, Clock::time_point deadline) {
    DBusConnection* connection = joinBus(address, deadline);
    if (connection == nullptr) return false;
    leaveBus(connection);
    return true;
}

// The accessibility bus's address from org.a11y.Bus, started by the session
// bus if need be, as the bridge asks for it. Through libdbus's shared session
// connection, the one the bridge then asks on: it is connected by then.
std::optional<std::string> launcherAddress(Clock::time_point deadline) {
    DBusConnection* session = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
    if (session == nullptr) return std::nullopt;
    std::optional<std::string> address;
    DBusMessage* getAddress =
        dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusMessage* reply = ask(session, getAddress, deadline);
    if (getAddress != nullptr) dbus_message_unref(getAddress);
    const char* text = nullptr;
    if (reply != nullptr && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
        text != nullptr && *text != '\0')
        address = text;
    if (reply != nullptr) dbus_message_unref(reply);
    dbus_connection_unref(session);
    return address;
}

}  // namespace

DBusConnection* joinBus(const std::string& address, Clock::time_point deadline) {
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), nullptr);
    if (connection == nullptr) return nullptr;
    DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
    DBusMessage* reply = ask(connection, hello, deadline);
    if (hello != nullptr) dbus_message_unref(hello);
    if (reply != nullptr) {
        dbus_message_unref(reply);
        return connection;
    }
    leaveBus(connection);
    return nullptr;
}

void leaveBus(DBusConnection* connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

std::optional<std::string> answeringAccessibilityBus(const BusLookup& lookup, bool sessionBus,
                                                     Clock::time_point deadline) {
    switch (lookup.source) {
    case BusSource::none: return std::nullopt;
    case BusSource::address:
        if (busAnswers(lookup.address, deadline)) return lookup.address;
        return std::nullopt;
    case BusSource::rootWindow: {
        const BusLookup next = afterRootWindow(rootWindowBusAddress(lookup.address), sessionBus);
        if (next.source == BusSource::rootWindow) return std::nullopt;
        return answeringAccessibilityBus(next, sessionBus, deadline);
    }
    case BusSource::launcher: {
        const auto address = launcherAddress(deadline);
        if (address && busAnswers(*address, deadline)) return address;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

}  // namespace toolkit::atk
