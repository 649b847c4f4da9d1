// Writes a text into pipes that other programs read, without ever waiting for
// them: what a full pipe cannot take now goes in as it drains, in the loop's
// own wait, and a reader that takes nothing for writeLimitMs is given up on.
#pragma once

#include <glib.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace toolkit::display {

// As long as the clipboard's own writes wait for a stopped reader.
constexpr unsigned writeLimitMs = 500;

class PipeWrites {
public:
    PipeWrites() = default;
    ~PipeWrites();
    PipeWrites(const PipeWrites&) = delete;
    PipeWrites& operator=(const PipeWrites&) = delete;

    // Takes the descriptor, and closes it once all is written or the reader gives up.
    void start(int pipe, std::string text);

private:
    struct Write {
        PipeWrites* owner;
        int pipe;
        std::string text;
        std::size_t written = 0;
        guint watch = 0;
        guint limit = 0;
    };

    static gboolean writable(gint pipe, GIOCondition condition, gpointer write);
    static gboolean expired(gpointer write);
    // False once the write is done, failed or given up on.
    static bool writeSome(Write& write);
    void finish(Write* write);

    std::vector<std::unique_ptr<Write>> writes_;
};

}  // namespace toolkit::display
