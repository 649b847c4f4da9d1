/*
 * Tracks which client's text can be pasted, and fetches it through a pipe from GLib's main loop.
 * Globals may arrive in any order, and the devices are made once a seat and their manager are both
 * bound. An offer is introduced first, then lists its types, and only then is named as the
 * clipboard, PRIMARY or a drag. A request hands the pipe's write end to the offering client and
 * collects what arrives in pending_ until end of file, when the callback gets the text. One
 * request runs at a time.
 */
#include "waylandSelectionReader.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <utility>

namespace toolkit::display {

namespace {

// The one type looked for and asked for: an owner that lists just "text/plain" counts as offering
// no text.
constexpr const char* textType = "text/plain;charset=utf-8";

// What each offer said it can give, kept as its user data until it is destroyed.
struct OfferedTypes {
    bool text = false;
};

// Frees the record before the proxy that holds the pointer to it. Takes null, so callers can pass
// an empty field.
void destroyOffer(wl_data_offer* offer) {
    if (offer == nullptr) return;
    delete static_cast<OfferedTypes*>(wl_data_offer_get_user_data(offer));
    wl_data_offer_destroy(offer);
}

void destroyOffer(zwp_primary_selection_offer_v1* offer) {
    if (offer == nullptr) return;
    delete static_cast<OfferedTypes*>(zwp_primary_selection_offer_v1_get_user_data(offer));
    zwp_primary_selection_offer_v1_destroy(offer);
}

template <typename Offer>
void offerType(void* types, Offer*, const char* mimeType) {
    if (std::strcmp(mimeType, textType) == 0) static_cast<OfferedTypes*>(types)->text = true;
}
// The data offer is bound through a version 3 manager, which can send these events, so the table
// needs entries for them.
void offerSourceActions(void*, wl_data_offer*, uint32_t) {}
void offerAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener offerListener{offerType<wl_data_offer>, offerSourceActions, offerAction};
const zwp_primary_selection_offer_v1_listener primaryOfferListener{offerType<zwp_primary_selection_offer_v1>};

template <typename Offer>
bool offersText(Offer* offer) {
    // Both offer types are wl_proxy objects underneath, so one cast reaches the user data of
    // either.
    return static_cast<OfferedTypes*>(wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(offer)))->text;
}

void seatCapabilities(void*, wl_seat*, uint32_t) {}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{seatCapabilities, seatName};

}  // namespace

struct WaylandSelectionReader::Listeners {
    static void global(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        static_cast<WaylandSelectionReader*>(self)->bind(registry, name, interface, version);
    }
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener registry{global, globalRemove};

    static void dataOffer(void*, wl_data_device*, wl_data_offer* offer) {
        // Attached as the offer is introduced, before its types are announced, so that none is
        // missed. The offer owns the record until destroyOffer.
        wl_data_offer_add_listener(offer, &offerListener, new OfferedTypes);
    }
    static void enter(void* self, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
        auto& reader = *static_cast<WaylandSelectionReader*>(self);
        // Kept just to be destroyed later; the exchange also frees an offer left from an earlier
        // drag.
        destroyOffer(std::exchange(reader.drag_, offer));
    }
    static void leave(void* self, wl_data_device*) {
        destroyOffer(std::exchange(static_cast<WaylandSelectionReader*>(self)->drag_, nullptr));
    }
    static void motion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void drop(void* self, wl_data_device* device) { leave(self, device); }
    static void selection(void* self, wl_data_device*, wl_data_offer* offer) {
        static_cast<WaylandSelectionReader*>(self)->setSelection(offer);
    }
    static constexpr wl_data_device_listener device{dataOffer, enter, leave, motion, drop, selection};

    static void primaryOffer(void*, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
        zwp_primary_selection_offer_v1_add_listener(offer, &primaryOfferListener, new OfferedTypes);
    }
    static void primarySelection(void* self, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
        static_cast<WaylandSelectionReader*>(self)->setPrimary(offer);
    }
    static constexpr zwp_primary_selection_device_v1_listener primaryDevice{primaryOffer, primarySelection};
};

// Only registers the listener. No global is known until the queue is next dispatched, so offered()
// is false until then.
WaylandSelectionReader::WaylandSelectionReader(wl_display* display)
    : display_(display), silence_([this] { drop(); }) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &Listeners::registry, this);
}

WaylandSelectionReader::~WaylandSelectionReader() {
    // First, because the timer and the watch both call back into this object.
    drop();
    destroyOffer(selection_);
    destroyOffer(drag_);
    destroyOffer(primary_);
    if (device_ != nullptr) wl_data_device_destroy(device_);
    if (manager_ != nullptr) wl_data_device_manager_destroy(manager_);
    if (primaryDevice_ != nullptr) zwp_primary_selection_device_v1_destroy(primaryDevice_);
    if (primaryManager_ != nullptr) zwp_primary_selection_device_manager_v1_destroy(primaryManager_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    wl_registry_destroy(registry_);
    wl_display_flush(display_);
}

// The first global of each kind wins, so a second seat is ignored. Versions are capped at what the
// listeners cover: a data device manager at version 4 is bound at 3, one at 2 stays at 2.
void WaylandSelectionReader::bind(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (manager_ == nullptr && std::strcmp(interface, wl_data_device_manager_interface.name) == 0) {
        manager_ = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface, std::min(version, 3u)));
    } else if (primaryManager_ == nullptr &&
               std::strcmp(interface, zwp_primary_selection_device_manager_v1_interface.name) == 0) {
        primaryManager_ = static_cast<zwp_primary_selection_device_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_primary_selection_device_manager_v1_interface, 1));
    } else if (seat_ == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
        seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 2u)));
        wl_seat_add_listener(seat_, &seatListener, nullptr);
    }
    // Tried after every global: if the seat comes last, this one call makes both devices.
    makeDevice();
}

void WaylandSelectionReader::makeDevice() {
    if (seat_ == nullptr) return;
    if (device_ == nullptr && manager_ != nullptr) {
        device_ = wl_data_device_manager_get_data_device(manager_, seat_);
        wl_data_device_add_listener(device_, &Listeners::device, this);
    }
    if (primaryDevice_ == nullptr && primaryManager_ != nullptr) {
        primaryDevice_ = zwp_primary_selection_device_manager_v1_get_device(primaryManager_, seat_);
        zwp_primary_selection_device_v1_add_listener(primaryDevice_, &Listeners::primaryDevice, this);
    }
}

void WaylandSelectionReader::setSelection(wl_data_offer* offer) {
    // The new offer replaces the old one even when it is null (selection cleared) or has no text,
    // so a non-null field means text can be asked for. A transfer already under way goes on, as it
    // reads from its own pipe.
    destroyOffer(std::exchange(selection_, nullptr));
    if (offer != nullptr && offersText(offer)) selection_ = offer;
    else destroyOffer(offer);
}

void WaylandSelectionReader::setPrimary(zwp_primary_selection_offer_v1* offer) {
    destroyOffer(std::exchange(primary_, nullptr));
    if (offer != nullptr && offersText(offer)) primary_ = offer;
    else destroyOffer(offer);
}

bool WaylandSelectionReader::offered(Selection which) const {
    return which == Selection::clipboard ? selection_ != nullptr : primary_ != nullptr;
}

void WaylandSelectionReader::request(Selection which, TextArrived arrived) {
    // Comes before the checks, so the earlier request ends even if this one cannot start. In that
    // case `arrived` is not called.
    drop();
    if (!offered(which)) return;
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    if (which == Selection::clipboard) wl_data_offer_receive(selection_, textType, ends[1]);
    else zwp_primary_selection_offer_v1_receive(primary_, textType, ends[1]);
    // Sends the request with its descriptor now, rather than at the next flush.
    wl_display_flush(display_);
    // Our copy of the write end has to go, or the read would never see end of file after the
    // client closes its own.
    close(ends[1]);
    pending_ = Pending{.pipe = ends[0], .watch = 0, .text = {}, .arrived = std::move(arrived)};
    // G_IO_HUP matters for a client that closes without writing: there is nothing to read, yet
    // read() must run to see the end and deliver an empty text.
    pending_->watch = g_unix_fd_add(ends[0], static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), readable, this);
    silence_.restart();
}

void WaylandSelectionReader::drop() {
    silence_.stop();
    if (!pending_) return;
    // The watch goes before the descriptor is closed, so that GLib does not poll a number that may
    // by then belong to another file.
    g_source_remove(pending_->watch);
    close(pending_->pipe);
    pending_.reset();
}

gboolean WaylandSelectionReader::readable(gint, GIOCondition, gpointer self) {
    // Returns before the reader may drop the source: removing it is then the reader's business.
    static_cast<WaylandSelectionReader*>(self)->read();
    return G_SOURCE_CONTINUE;
}

// Runs from the watch, so pending_ is set on entry. Empties the pipe until it would block, ends or
// fails.
void WaylandSelectionReader::read() {
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t count = ::read(pending_->pipe, buffer.data(), buffer.size());
        if (count > 0) {
            pending_->text.append(buffer.data(), static_cast<std::size_t>(count));
            // Checked after the append, so the text can exceed the limit by up to one buffer
            // before it is discarded without a callback.
            if (pending_->text.size() > transferSizeLimit) return drop();
            // Each piece restarts the timer: a slow client is given time as long as it keeps
            // writing.
            silence_.restart();
        } else if (count == 0) {
            break;  // the writer has given all it will
        } else if (errno == EAGAIN) {
            // Nothing more for now; the watch calls again when there is.
            return;
        } else if (errno != EINTR) {
            return drop();
        }
    }
    // Moved out first because drop() destroys pending_. The callback runs last, with the reader
    // idle, so it may start a new request itself.
    Pending done = std::move(*pending_);
    drop();
    done.arrived(std::move(done.text));
}

}  // namespace toolkit::display
