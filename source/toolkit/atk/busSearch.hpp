// Looking for the accessibility bus on a thread of its own, so that a bus that
// stalls never holds up the window. The thread is detached and shares only the
// outcome with the UI thread: a probe stuck on a stalled bus is never waited
// for and does not keep the process from ending.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace toolkit::atk {

enum class BusOutcome { looking, found, absent };

class BusSearch {
public:
    // Reads the environment and starts looking. A bus that has not answered
    // within `limit` counts as absent, whenever it answers.
    explicit BusSearch(std::chrono::milliseconds limit);

    // On the UI thread. The search wakes GLib's default main context once it is in.
    BusOutcome outcome() const;

    // The bus's address, once the outcome is `found`.
    const std::string& address() const { return found_->address; }

private:
    struct Found {
        std::atomic<BusOutcome> outcome{BusOutcome::looking};
        std::string address;  // written before the outcome says found, never after
    };
    std::shared_ptr<Found> found_;
};

}  // namespace toolkit::atk
