#include "registryWatch.hpp"

#include <dbus/dbus.h>

#include "busProbe.hpp"

#include <system_error>
#include <thread>
#include <utility>

namespace toolkit::atk {

namespace {

// Each ping waits this long, then another follows after a pause: keys are
// offered again within about 1.5 s of the registry's answering again.
constexpr int pingTimeoutMs = 1000;
constexpr std::chrono::milliseconds pause{500};

enum class Heard { answer, silence, noBus };

// Any reply from the registry's name counts: an error the bus gives in its
// place (the registry has gone) comes as fast, so offers would not wait either.
Heard pingRegistry(DBusConnection* connection) {
    DBusMessage* ping = dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                     DBUS_INTERFACE_PEER, "Ping");
    if (ping == nullptr) return Heard::noBus;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, ping, pingTimeoutMs, &error);
    dbus_message_unref(ping);
    Heard heard = Heard::answer;
    if (reply != nullptr) {
        dbus_message_unref(reply);
    } else if (!dbus_connection_get_is_connected(connection)) {
        heard = Heard::noBus;
    } else if (dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) || dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT)) {
        heard = Heard::silence;
    }
    dbus_error_free(&error);
    return heard;
}

// On a thread of its own, over a connection of its own: the bridge's is
// the UI thread's. Ends when the registry answers, or when the bus is gone
// (the bridge's offers then fail at once).
void probeUntilAnswered(const std::string& busAddress) {
    DBusConnection* connection =
        joinBus(busAddress, std::chrono::steady_clock::now() + std::chrono::milliseconds(pingTimeoutMs));
    if (connection == nullptr) return;
    while (pingRegistry(connection) == Heard::silence) std::this_thread::sleep_for(pause);
    leaveBus(connection);
}

}  // namespace

RegistryWatch::RegistryWatch(std::string busAddress)
    : busAddress_(std::move(busAddress)), state_(std::make_shared<State>()) {}

void RegistryWatch::offered(std::chrono::steady_clock::duration took, bool taken) {
    if (taken || took < registryStallLimit || !answering()) return;
    state_->answering = false;
    // Detached and sharing only the state: a probe stuck on a stalled bus is
    // never waited for, and does not keep the process from ending.
    try {
        std::thread([state = state_, address = busAddress_] {
            probeUntilAnswered(address);
            state->answering = true;
        }).detach();
    } catch (const std::system_error&) {
        state_->answering = true;
    }
}

}  // namespace toolkit::atk
