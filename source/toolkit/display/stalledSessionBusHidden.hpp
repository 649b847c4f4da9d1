// libdecor's plugins ask the session bus for the cursor's theme as GLFW
// starts: on the UI thread, through libdbus, with no limit while the bus
// authenticates, so a bus that takes connections and never answers (a stopped
// daemon) would keep the window from ever appearing. The bus is asked first,
// within a limit; one that stays silent is hidden from them while this lives,
// behind an address that fails at once, and they fall back to their defaults.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace toolkit::display {

// Whether the message bus at a D-Bus address answers our authentication
// within the limit. Addresses other than Unix sockets are taken as answering.
bool busAnswers(const std::string& address, std::chrono::milliseconds limit);

class StalledSessionBusHidden {
public:
    explicit StalledSessionBusHidden(std::chrono::milliseconds limit);
    ~StalledSessionBusHidden();
    StalledSessionBusHidden(const StalledSessionBusHidden&) = delete;
    StalledSessionBusHidden& operator=(const StalledSessionBusHidden&) = delete;

private:
    std::optional<std::string> hidden_;  // the session's address, while hidden
};

}  // namespace toolkit::display
