// The bridge offers each key to the accessibility registry and waits on the
// UI thread for its answer, up to a timeout of its own. A registry that has
// stopped answering would hold up every key that long: after one such wait,
// keys go straight to the window until a probe, off the UI thread, hears the
// registry answer again; then they are offered to it again.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace toolkit::atk {

// Longer than a running registry takes to answer, shorter than the bridge's
// own wait (0.5 s): an offer that took this long and was not taken timed out.
// A slow answer mistaken for one costs a key or two, until the probe hears it.
constexpr std::chrono::milliseconds registryStallLimit{400};

class RegistryWatch {
public:
    // The accessibility bus the bridge talks to the registry on.
    explicit RegistryWatch(std::string busAddress);

    // Whether keys may be offered to the registry.
    bool answering() const { return state_->answering.load(); }

    // After each key offered: how long the offer took, and whether it was taken.
    void offered(std::chrono::steady_clock::duration took, bool taken);

private:
    struct State {
        std::atomic<bool> answering{true};
    };
    std::string busAddress_;
    std::shared_ptr<State> state_;
};

}  // namespace toolkit::atk
