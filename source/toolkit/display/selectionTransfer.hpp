// What pastes share on both display servers: the text is asked for and the
// loop goes on; it comes in the loop's own wait (GLib's main context), and an
// owner that falls silent is given up on by a GLib timer, not waited for.
#pragma once

#include <glib.h>

#include <cstddef>
#include <functional>
#include <string>

namespace toolkit::display {

enum class Selection { clipboard, primary };

// Runs on the UI thread with the whole text, once it has all come.
using TextArrived = std::function<void(std::string text)>;

// An owner silent for this long is given up on; each piece of a long text
// that comes starts the count again.
constexpr unsigned silenceLimitMs = 5000;

// More than any entry could use: a transfer that grows past it is dropped.
constexpr std::size_t transferSizeLimit = std::size_t{16} << 20;

// Calls back once when the owner has been silent for silenceLimitMs.
class SilenceTimer {
public:
    explicit SilenceTimer(std::function<void()> expired) : expired_(std::move(expired)) {}
    ~SilenceTimer() { stop(); }
    SilenceTimer(const SilenceTimer&) = delete;
    SilenceTimer& operator=(const SilenceTimer&) = delete;

    void restart() {
        stop();
        source_ = g_timeout_add(silenceLimitMs, fired, this);
    }
    void stop() {
        if (source_ != 0) g_source_remove(source_);
        source_ = 0;
    }

private:
    static gboolean fired(gpointer self) {
        auto& timer = *static_cast<SilenceTimer*>(self);
        timer.source_ = 0;
        timer.expired_();
        return G_SOURCE_REMOVE;
    }

    std::function<void()> expired_;
    guint source_ = 0;
};

}  // namespace toolkit::display
