// Looking for the accessibility bus on a thread of its own, so that a bus that
// stalls never holds up the window. The thread is detached and shares only the
// outcome with the UI thread: a probe stuck on a stalled bus is never waited
// for and does not keep the process from ending.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace toolkit::atk {

enum class BusOutcome { looking, found, absent };

class BusSearch {
public:
    // Reads the environment and starts looking. A bus that has not answered
    // within `limit` counts as absent, whenever it answers.
    explicit BusSearch(std::chrono::milliseconds limit);

    // On the UI thread. The search wakes GLib's default main context once it is in.
    BusOutcome outcome() const;

private:
    std::shared_ptr<std::atomic<BusOutcome>> outcome_;
};

}  // namespace toolkit::atk
