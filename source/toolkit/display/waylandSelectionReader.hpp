// Reads the Wayland clipboard and PRIMARY selection without waiting for the
// client that holds them, through devices of its own: GLFW's reads the
// offer's pipe until the other client has written all of it, however long
// that takes, and GLFW has no PRIMARY at all.
#pragma once

#include <wayland-client.h>

#include "primary-selection-unstable-v1-client-protocol.h"

#include <optional>
#include <string>

#include "selectionTransfer.hpp"

namespace toolkit::display {

class WaylandSelectionReader {
public:
    // Its objects' events come as GLFW dispatches the connection's queue.
    explicit WaylandSelectionReader(wl_display* display);
    ~WaylandSelectionReader();
    WaylandSelectionReader(const WaylandSelectionReader&) = delete;
    WaylandSelectionReader& operator=(const WaylandSelectionReader&) = delete;

    // Whether the selection offers text, as the compositor last said. PRIMARY
    // never does where the compositor has no primary-selection protocol (weston).
    bool offered(Selection which) const;

    // Asks the offering client for the text; `arrived` runs when it has
    // written all of it, never when it fails or falls silent. Replaces a pending request.
    void request(Selection which, TextArrived arrived);

    void drop();

    // The PRIMARY device, for a selection of the program's own; null where
    // the compositor has none.
    zwp_primary_selection_device_manager_v1* primaryManager() const { return primaryManager_; }
    zwp_primary_selection_device_v1* primaryDevice() const { return primaryDevice_; }

    // Protocol events; public for the listeners' tables.
    struct Listeners;

private:
    struct Pending {
        int pipe = -1;
        guint watch = 0;
        std::string text;
        TextArrived arrived;
    };

    void bind(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void makeDevice();
    void setSelection(wl_data_offer* offer);
    void setPrimary(zwp_primary_selection_offer_v1* offer);
    static gboolean readable(gint pipe, GIOCondition condition, gpointer self);
    void read();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_data_device* device_ = nullptr;
    wl_data_offer* selection_ = nullptr;  // the clipboard's offer, while it holds text
    wl_data_offer* drag_ = nullptr;       // a drag's offer over the window, never taken
    zwp_primary_selection_device_manager_v1* primaryManager_ = nullptr;
    zwp_primary_selection_device_v1* primaryDevice_ = nullptr;
    zwp_primary_selection_offer_v1* primary_ = nullptr;  // PRIMARY's offer, while it holds text
    std::optional<Pending> pending_;
    SilenceTimer silence_;
};

}  // namespace toolkit::display
