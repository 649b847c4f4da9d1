// One picture of the measured window, as the X server had it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Frame {
    // When the damage that it shows arrived; or, when the window changed again
    // while it was being read back, when the read-back ended: then the picture
    // was complete somewhere from earliestMs to ms.
    double ms = 0;
    double earliestMs = 0;
    // The measured program's CPU time at ms, where the watcher was told whose.
    double cpuMs = -1;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row

    bool empty() const { return pixels.empty(); }
    bool samePicture(const Frame& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    // One colour all over: the window's background before anything is drawn on it.
    bool blank() const;
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    void savePpm(const std::string& path) const;
};
