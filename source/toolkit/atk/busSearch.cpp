#include "busSearch.hpp"

#include <glib.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "busLookup.hpp"
#include "busProbe.hpp"
#include "toolkit/desktop/sessionBus.hpp"

namespace toolkit::atk {

BusSearch::BusSearch(std::chrono::milliseconds limit)
    : found_(std::make_shared<Found>()) {
    // Read here, so that the thread touches nothing of the process but libdbus and its own X connection.
    const bool sessionBus = desktop::sessionBusAddress().has_value();
    const BusLookup lookup = firstBusLookup({std::getenv("NO_AT_BRIDGE"), std::getenv("AT_SPI_BUS_ADDRESS"),
                                             std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), sessionBus});
    if (lookup.source == BusSource::none) {
        found_->outcome.store(BusOutcome::absent);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    try {
        std::thread([found = found_, lookup, sessionBus, deadline] {
            auto address = answeringAccessibilityBus(lookup, sessionBus, deadline);
            const bool inTime = address && std::chrono::steady_clock::now() < deadline;
            if (inTime) found->address = std::move(*address);
            found->outcome.store(inTime ? BusOutcome::found : BusOutcome::absent);
            // Thread-safe, and the default context lives as long as the process.
            g_main_context_wakeup(nullptr);
        }).detach();
    } catch (const std::system_error&) {
        found_->outcome.store(BusOutcome::absent);
    }
}

BusOutcome BusSearch::outcome() const { return found_->outcome.load(); }

}  // namespace toolkit::atk
