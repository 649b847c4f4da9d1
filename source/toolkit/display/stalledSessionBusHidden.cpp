#include "stalledSessionBusHidden.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace toolkit::display {

namespace {

constexpr const char* sessionBusVariable = "DBUS_SESSION_BUS_ADDRESS";

// D-Bus escapes bytes in an address's values as %xx.
std::string unescaped(std::string_view value) {
    std::string plain;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '%' && at + 2 < value.size()) {
            plain += static_cast<char>(std::strtol(std::string(value.substr(at + 1, 2)).c_str(), nullptr, 16));
            at += 2;
        } else {
            plain += value[at];
        }
    }
    return plain;
}

// The socket address of the first entry of a D-Bus address, when it is a
// Unix socket's path or abstract name. Parsed here: GLib parses addresses only
// on its way to connecting, and its connect may wait without a limit on a
// stopped daemon whose backlog is full; ours does not block.
std::optional<sockaddr_un> unixSocket(const std::string& address) {
    const std::string_view first = std::string_view(address).substr(0, address.find(';'));
    if (!first.starts_with("unix:")) return std::nullopt;
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    std::string_view pairs = first.substr(5);
    while (!pairs.empty()) {
        const std::string_view pair = pairs.substr(0, pairs.find(','));
        pairs.remove_prefix(std::min(pairs.size(), pair.size() + 1));
        const bool path = pair.starts_with("path=");
        if (!path && !pair.starts_with("abstract=")) continue;
        const std::string name = unescaped(pair.substr(pair.find('=') + 1));
        // An abstract name starts with a NUL in place of a path.
        const std::size_t offset = path ? 0 : 1;
        if (name.size() + offset >= sizeof socketAddress.sun_path) return std::nullopt;
        std::memcpy(socketAddress.sun_path + offset, name.data(), name.size());
        return socketAddress;
    }
    return std::nullopt;
}

}  // namespace

bool busAnswers(const std::string& address, std::chrono::milliseconds limit) {
    const auto socketAddress = unixSocket(address);
    if (!socketAddress) return true;
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection < 0) return true;
    // A bus with no listener fails at once for its clients too.
    socklen_t size = sizeof *socketAddress;
    if (socketAddress->sun_path[0] == '\0') size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                                         std::strlen(socketAddress->sun_path + 1));
    if (connect(connection, reinterpret_cast<const sockaddr*>(&*socketAddress), size) != 0 && errno != EAGAIN) {
        close(connection);
        return true;
    }
    // The first step of the bus's handshake, as every client begins it.
    std::string hexUid;
    for (const char digit : std::to_string(getuid())) hexUid += "3" + std::string(1, digit);
    const std::string greeting = std::string(1, '\0') + "AUTH EXTERNAL " + hexUid + "\r\n";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto ready = [&](short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{connection, events, 0};
        return left.count() > 0 && poll(&watched, 1, static_cast<int>(left.count())) > 0;
    };
    bool answered = false;
    if (ready(POLLOUT) &&
        send(connection, greeting.data(), greeting.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(greeting.size())) {
        char reply[64];
        answered = ready(POLLIN) && recv(connection, reply, sizeof reply, 0) > 0;
    }
    close(connection);
    return answered;
}

StalledSessionBusHidden::StalledSessionBusHidden(std::chrono::milliseconds limit) {
    // Unset, libdbus looks elsewhere or starts a bus of its own; left alone.
    const char* address = std::getenv(sessionBusVariable);
    if (address == nullptr || busAnswers(address, limit)) return;
    hidden_ = address;
    // Replacing a variable's value moves no other (threads may read them).
    setenv(sessionBusVariable, "disabled:", 1);
}

StalledSessionBusHidden::~StalledSessionBusHidden() {
    if (hidden_) setenv(sessionBusVariable, hidden_->c_str(), 1);
}

}  // namespace toolkit::display
