#include "busProbe.hpp"

#include <dbus/dbus.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "../desktop/sessionBus.hpp"

namespace toolkit::atk {

namespace {

// Long enough for a busy session bus, short enough not to be noticed when one hangs.
constexpr std::chrono::milliseconds answerTime{1000};

const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The AT_SPI_BUS property of the X root window, empty when it has none;
// nullopt when the display cannot be opened (the bridge would warn then).
// Through XCB: half the time of an Xlib connection.
std::optional<std::string> rootWindowBusAddress() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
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

// A private connection to a message bus whose every call waits at most until
// one deadline. libdbus, not GDBus: the bridge loads it anyway, and GDBus's
// first use alone costs milliseconds.
class BusConversation {
public:
    explicit BusConversation(const std::string& address)
        : deadline_(std::chrono::steady_clock::now() + answerTime) {
        DBusError error;
        dbus_error_init(&error);
        connection_ = dbus_connection_open_private(address.c_str(), &error);
        dbus_error_free(&error);
        // A message bus answers nothing before Hello.
        if (connection_ != nullptr) {
            DBusMessage* reply = ask("Hello", nullptr);
            if (reply == nullptr) close();
            else dbus_message_unref(reply);
        }
    }
    BusConversation(const BusConversation&) = delete;
    BusConversation& operator=(const BusConversation&) = delete;
    ~BusConversation() { close(); }

    bool connected() const { return connection_ != nullptr; }

    // The bus daemon's reply, or nullptr; the caller unrefs it.
    DBusMessage* ask(const char* method, const char* argument) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (connection_ == nullptr || left.count() <= 0) return nullptr;
        DBusMessage* message = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                            "org.freedesktop.DBus", method);
        if (message == nullptr) return nullptr;
        if (argument != nullptr) dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
        DBusMessage* reply =
            dbus_connection_send_with_reply_and_block(connection_, message, static_cast<int>(left.count()), nullptr);
        dbus_message_unref(message);
        return reply;
    }

private:
    void close() {
        if (connection_ == nullptr) return;
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
        connection_ = nullptr;
    }

    std::chrono::steady_clock::time_point deadline_;
    DBusConnection* connection_ = nullptr;
};

bool socketAccepts(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return accepted;
}

// Whether a bus listens at the address, as the bridge will connect to it:
// for a local socket, whether it takes a connection; otherwise a full hello.
bool busListens(const std::string& address) {
    DBusAddressEntry** entries = nullptr;
    int count = 0;
    if (!dbus_parse_address(address.c_str(), &entries, &count, nullptr)) return false;
    std::optional<bool> listening;
    for (int i = 0; i < count && !listening; ++i) {
        if (std::strcmp(dbus_address_entry_get_method(entries[i]), "unix") != 0) {
            listening = BusConversation(address).connected();
            break;
        }
        sockaddr_un socketAddress{};
        socketAddress.sun_family = AF_UNIX;
        const char* path = dbus_address_entry_get_value(entries[i], "path");
        const char* abstract = dbus_address_entry_get_value(entries[i], "abstract");
        const char* name = path != nullptr ? path : abstract;
        // The abstract namespace starts with a NUL byte.
        const std::size_t offset = path != nullptr ? 0 : 1;
        if (name == nullptr || std::strlen(name) + offset >= sizeof socketAddress.sun_path) continue;
        std::memcpy(socketAddress.sun_path + offset, name, std::strlen(name));
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + std::strlen(name));
        if (socketAccepts(socketAddress, length)) listening = true;
    }
    dbus_address_entries_free(entries);
    return listening.value_or(false);
}

// Whether org.a11y.Bus (at-spi-bus-launcher) runs on the session bus or can be started there.
bool launcherOnSessionBus(const std::string& address) {
    BusConversation bus(address);
    DBusMessage* owned = bus.ask("NameHasOwner", "org.a11y.Bus");
    if (owned == nullptr) return false;
    dbus_bool_t hasOwner = FALSE;
    dbus_message_get_args(owned, nullptr, DBUS_TYPE_BOOLEAN, &hasOwner, DBUS_TYPE_INVALID);
    dbus_message_unref(owned);
    if (hasOwner) return true;
    DBusMessage* activatable = bus.ask("ListActivatableNames", nullptr);
    if (activatable == nullptr) return false;
    char** names = nullptr;
    int count = 0;
    bool found = false;
    if (dbus_message_get_args(activatable, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                              DBUS_TYPE_INVALID)) {
        for (int i = 0; i < count; ++i)
            if (std::strcmp(names[i], "org.a11y.Bus") == 0) found = true;
        dbus_free_string_array(names);
    }
    dbus_message_unref(activatable);
    return found;
}

}  // namespace

// The bridge's own order: NO_AT_BRIDGE, AT_SPI_BUS_ADDRESS, the X root window
// (unless on Wayland), then org.a11y.Bus on the session bus.
bool accessibilityBusAvailable() {
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off != nullptr && std::atoi(off) == 1) return false;
    if (const char* address = nonEmptyVariable("AT_SPI_BUS_ADDRESS")) return busListens(address);
    if (std::getenv("DISPLAY") != nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        const auto address = rootWindowBusAddress();
        if (!address) return false;
        if (!address->empty()) return busListens(*address);
    }
    const auto session = desktop::sessionBusAddress();
    return session && launcherOnSessionBus(*session);
}

}  // namespace toolkit::atk
