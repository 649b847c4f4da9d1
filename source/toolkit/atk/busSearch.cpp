#include "busSearch.hpp"

#include <glib.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "../desktop/sessionBus.hpp"
#include "busLookup.hpp"
#include "busProbe.hpp"

namespace toolkit::atk {

BusSearch::BusSearch(std::chrono::milliseconds limit)
    : outcome_(std::make_shared<std::atomic<BusOutcome>>(BusOutcome::looking)) {
    // Read here, so that the thread touches nothing of the process but libdbus and its own X connection.
    const bool sessionBus = desktop::sessionBusAddress().has_value();
    const BusLookup lookup = firstBusLookup({std::getenv("NO_AT_BRIDGE"), std::getenv("AT_SPI_BUS_ADDRESS"),
                                             std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), sessionBus});
    if (lookup.source == BusSource::none) {
        outcome_->store(BusOutcome::absent);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    try {
        std::thread([outcome = outcome_, lookup, sessionBus, deadline] {
            const bool found = accessibilityBusAnswers(lookup, sessionBus, deadline) &&
                               std::chrono::steady_clock::now() < deadline;
            outcome->store(found ? BusOutcome::found : BusOutcome::absent);
            // Thread-safe, and the default context lives as long as the process.
            g_main_context_wakeup(nullptr);
        }).detach();
    } catch (const std::system_error&) {
        outcome_->store(BusOutcome::absent);
    }
}

BusOutcome BusSearch::outcome() const { return outcome_->load(); }

}  // namespace toolkit::atk
