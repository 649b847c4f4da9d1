// The program's own PRIMARY selection on Wayland: text selected in an entry,
// offered through the primary-selection protocol, and written to each client
// that pastes it without waiting for that client (pipeWrites.*).
#pragma once

#include <cstdint>
#include <string>

#include "pipeWrites.hpp"
#include "primary-selection-unstable-v1-client-protocol.h"

namespace toolkit::display {

class WaylandPrimarySource {
public:
    WaylandPrimarySource() = default;
    ~WaylandPrimarySource();
    WaylandPrimarySource(const WaylandPrimarySource&) = delete;
    WaylandPrimarySource& operator=(const WaylandPrimarySource&) = delete;

    // Takes PRIMARY for the text; `serial` names the input event that
    // selected it, as the compositor asks. Nothing without a device.
    void offer(zwp_primary_selection_device_manager_v1* manager, zwp_primary_selection_device_v1* device,
               std::string text, uint32_t serial);

    // Protocol events; public for the listener's table.
    struct Listeners;

private:
    zwp_primary_selection_source_v1* source_ = nullptr;
    std::string text_;
    PipeWrites writes_;
};

}  // namespace toolkit::display
