/*
 * Works out a window's scale by talking to the compositor over a private event queue before any
 * window exists. A first round trip collects the compositor's globals. If they include xdg-output,
 * fractional scaling and the viewporter, a second asks for the output's logical size. The mode's
 * long side over the logical one then gives the scale, and the whole scale stands in wherever a
 * step yields nothing. The listeners write into one Answers on the caller's stack, which both
 * trips share.
 */
#include "waylandOutputScale.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace toolkit::display {

namespace {

// What the compositor says, on an event queue of our own: GLFW's queue is
// left to GLFW.
struct Answers {
    zxdg_output_manager_v1* outputs = nullptr;
    bool fractional = false;
    bool viewporter = false;
    int logicalWidth = 0;
    int logicalHeight = 0;
    bool synced = false;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto& answers = *static_cast<Answers*>(data);
    // Binding through this registry puts the manager on the private queue too. Version 2 is the
    // cap because the output listener covers events up to that version.
    if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && answers.outputs == nullptr)
        answers.outputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
    // Presence is all that counts for these two, so neither is bound; the "or" keeps a match
    // through the globals announced after it.
    answers.fractional = answers.fractional || std::strcmp(interface, "wp_fractional_scale_manager_v1") == 0;
    answers.viewporter = answers.viewporter || std::strcmp(interface, "wp_viewporter") == 0;
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

void logicalPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto& answers = *static_cast<Answers*>(data);
    answers.logicalWidth = width;
    answers.logicalHeight = height;
}
// Needed though empty: libwayland aborts on an event whose listener entry is null. The sync
// callback, not this event, tells that the size has arrived.
void outputDone(void*, zxdg_output_v1*) {}
void outputName(void*, zxdg_output_v1*, const char*) {}
void outputDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener outputListener{logicalPosition, logicalSize, outputDone, outputName, outputDescription};

void synced(void* data, wl_callback* callback, uint32_t) {
    static_cast<Answers*>(data)->synced = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener syncListener{synced};

// Everything asked so far answered, or false once the deadline has passed.
bool roundTrip(wl_display* display, wl_event_queue* queue, wl_display* wrapper, Answers& answers,
               std::chrono::steady_clock::time_point deadline) {
    // Cleared for each trip, or the second would end at once on the first one's answer.
    answers.synced = false;
    // Asked through the wrapper, so that the callback lands on the private queue, the one this
    // loop dispatches.
    wl_callback_add_listener(wl_display_sync(wrapper), &syncListener, &answers);
    while (!answers.synced) {
        // Fails while the queue still holds undispatched events; those are handled first, then the
        // read is prepared again. Once it succeeds, the read must be either carried out or
        // cancelled.
        if (wl_display_prepare_read_queue(display, queue) != 0) {
            wl_display_dispatch_queue_pending(display, queue);
            continue;
        }
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd connection{wl_display_get_fd(display), POLLIN, 0};
        // The time left is tested before the poll, since a negative timeout would wait without
        // end. It is cut to whole milliseconds, so 0.6 ms left counts as none.
        if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        // May also read events for other queues, which stay there for their owners, and none for
        // this one; hence the loop.
        if (wl_display_read_events(display) != 0) return false;
        wl_display_dispatch_queue_pending(display, queue);
    }
    return true;
}

}  // namespace

float expectedWindowScale(wl_display* display, wl_output* output, OutputPixels pixels) {
    const float whole = static_cast<float>(std::max(pixels.wholeScale, 1));
    if (output == nullptr || pixels.width <= 0 || pixels.height <= 0) return whole;
    // One deadline for both trips: if the first takes 150 of the 200 ms, the second has 50.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(outputAnswerLimitMs);
    Answers answers;
    wl_event_queue* queue = wl_display_create_queue(display);
    // The queue is set on a wrapper, not on the display itself, whose other new objects would
    // otherwise land on it as well.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &registryListener, &answers);
    zxdg_output_v1* logical = nullptr;
    bool answered = roundTrip(display, queue, wrapper, answers, deadline);
    if (answered && answers.outputs != nullptr && answers.fractional && answers.viewporter) {
        logical = zxdg_output_manager_v1_get_xdg_output(answers.outputs, output);
        zxdg_output_v1_add_listener(logical, &outputListener, &answers);
        answered = roundTrip(display, queue, wrapper, answers, deadline);
    }
    float scale = whole;
    // A turned output is as long across as its mode is high.
    const int logicalLong = std::max(answers.logicalWidth, answers.logicalHeight);
    if (answered && logicalLong > 0) {
        // In the 120ths that wp_fractional_scale_v1 counts in.
        const double ratio = static_cast<double>(std::max(pixels.width, pixels.height)) / logicalLong;
        // The logical size is a whole number, so the raw ratio can be slightly off: 3840 / 2259 is
        // 1.69987, or 203.98 of 120ths, which rounds to 204 and gives 1.7.
        scale = static_cast<float>(std::round(ratio * 120.0) / 120.0);
    }
    // A compositor that did not answer in time keeps what it was asked: a
    // queue destroyed with objects still waiting on it complains on stderr.
    if (!answered) return scale;
    // Proxies and wrapper go before the queue they are attached to.
    if (logical != nullptr) zxdg_output_v1_destroy(logical);
    if (answers.outputs != nullptr) zxdg_output_manager_v1_destroy(answers.outputs);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_event_queue_destroy(queue);
    return scale;
}

}  // namespace toolkit::display
