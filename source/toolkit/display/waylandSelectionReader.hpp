// Reads the Wayland clipboard without waiting for the client that holds it,
// through a data device of its own: GLFW's reads the offer's pipe until the
// other client has written all of it, however long that takes.
#pragma once

#include <wayland-client.h>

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

    // Whether the clipboard offers text, as the compositor last said; GLFW 3.4
    // speaks no primary-selection protocol, so PRIMARY never does.
    bool offered(Selection which) const;

    // Asks the offering client for the text; `arrived` runs when it has
    // written all of it, never when it fails or falls silent. Replaces a pending request.
    void request(Selection which, TextArrived arrived);

    void drop();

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
    static gboolean readable(gint pipe, GIOCondition condition, gpointer self);
    void read();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_data_device* device_ = nullptr;
    wl_data_offer* selection_ = nullptr;  // the clipboard's offer, while it holds text
    wl_data_offer* drag_ = nullptr;       // a drag's offer over the window, never taken
    std::optional<Pending> pending_;
    SilenceTimer silence_;
};

}  // namespace toolkit::display
