/*
 * Writes as much of a text as its non-blocking pipe takes at once and keeps only an unfinished one
 * in writes_, with two GLib sources pointing at it: a watch for room in the pipe and a time limit.
 * Both callbacks end a write through finish, which removes the source still attached, closes the
 * pipe and frees the entry.
 */
#include "pipeWrites.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace toolkit::display {

PipeWrites::~PipeWrites() {
    while (!writes_.empty()) finish(writes_.back().get());
}

void PipeWrites::start(int pipe, std::string text) {
    fcntl(pipe, F_SETFL, fcntl(pipe, F_GETFL) | O_NONBLOCK);
    auto write = std::make_unique<Write>(Write{.owner = this, .pipe = pipe, .text = std::move(text)});
    // An empty text, or one the pipe takes whole, ends here before any source is made.
    if (!writeSome(*write)) {
        close(pipe);
        return;
    }
    // GLib keeps this raw pointer; the Write stays at its heap address when writes_ grows or
    // shifts.
    write->watch = g_unix_fd_add(pipe, static_cast<GIOCondition>(G_IO_OUT | G_IO_HUP | G_IO_ERR), writable, write.get());
    write->limit = g_timeout_add(writeLimitMs, expired, write.get());
    writes_.push_back(std::move(write));
}

bool PipeWrites::writeSome(Write& write) {
    while (write.written < write.text.size()) {
        const ssize_t count = ::write(write.pipe, write.text.data() + write.written, write.text.size() - write.written);
        if (count > 0) write.written += static_cast<std::size_t>(count);
        else if (count < 0 && errno == EAGAIN) return true;
        else if (count < 0 && errno == EINTR) continue;
        else return false;  // the reader closed its end (SIGPIPE is ignored)
    }
    return false;
}

gboolean PipeWrites::writable(gint, GIOCondition, gpointer data) {
    auto& write = *static_cast<Write*>(data);
    const std::size_t before = write.written;
    if (!writeSome(write)) {
        write.watch = 0;  // removed by returning so
        // Frees the Write, so nothing may read it afterwards.
        write.owner->finish(&write);
        return G_SOURCE_REMOVE;
    }
    if (write.written != before) {
        // It drains: the limit counts from now.
        g_source_remove(write.limit);
        write.limit = g_timeout_add(writeLimitMs, expired, &write);
    }
    return G_SOURCE_CONTINUE;
}

gboolean PipeWrites::expired(gpointer data) {
    auto& write = *static_cast<Write*>(data);
    write.limit = 0;  // removed by returning so
    write.owner->finish(&write);
    return G_SOURCE_REMOVE;
}

void PipeWrites::finish(Write* write) {
    // An id is 0 when its callback is the one running: returning G_SOURCE_REMOVE removes that
    // source.
    if (write->watch != 0) g_source_remove(write->watch);
    if (write->limit != 0) g_source_remove(write->limit);
    close(write->pipe);
    std::erase_if(writes_, [write](const std::unique_ptr<Write>& each) { return each.get() == write; });
}

}  // namespace toolkit::display
