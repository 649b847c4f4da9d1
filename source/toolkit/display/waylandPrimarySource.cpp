/*
 * Publishes a text as PRIMARY and serves it on request. offer() stores the text and announces a
 * fresh source; the compositor then calls send with a pipe for each paste, until cancelled reports
 * the source replaced.
 */
#include "waylandPrimarySource.hpp"


#include <utility>

namespace toolkit::display {

namespace {

// What GTK, Qt and Xwayland ask a text for.
constexpr const char* textTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"};

}  // namespace

struct WaylandPrimarySource::Listeners {
    static void send(void* self, zwp_primary_selection_source_v1*, const char*, int32_t pipe) {
        auto& source = *static_cast<WaylandPrimarySource*>(self);
        // The requested type is ignored, as the same bytes serve all three.
        source.writes_.start(pipe, source.text_);
    }
    static void cancelled(void* self, zwp_primary_selection_source_v1* cancelled) {
        auto& source = *static_cast<WaylandPrimarySource*>(self);
        // Another client took PRIMARY.
        zwp_primary_selection_source_v1_destroy(cancelled);
        // Cleared so that neither offer() nor the destructor destroys it a second time.
        if (source.source_ == cancelled) source.source_ = nullptr;
    }
    static constexpr zwp_primary_selection_source_v1_listener source{send, cancelled};
};

WaylandPrimarySource::~WaylandPrimarySource() {
    if (source_ != nullptr) zwp_primary_selection_source_v1_destroy(source_);
}

void WaylandPrimarySource::offer(zwp_primary_selection_device_manager_v1* manager,
                                 zwp_primary_selection_device_v1* device, std::string text, uint32_t serial) {
    if (manager == nullptr || device == nullptr) return;
    // Once destroyed, the old source gets no more events, so no send can pair it with the new
    // text.
    if (source_ != nullptr) zwp_primary_selection_source_v1_destroy(source_);
    text_ = std::move(text);
    source_ = zwp_primary_selection_device_manager_v1_create_source(manager);
    zwp_primary_selection_source_v1_add_listener(source_, &Listeners::source, this);
    // Types are announced before the source becomes the selection.
    for (const char* type : textTypes) zwp_primary_selection_source_v1_offer(source_, type);
    zwp_primary_selection_device_v1_set_selection(device, source_, serial);
}

}  // namespace toolkit::display
