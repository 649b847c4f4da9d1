/*
 * Tests a picture for a single colour and writes it out as a binary PPM, each pixel becoming three
 * bytes: red, green, blue.
 */
#include "frame.hpp"

#include <algorithm>
#include <fstream>

// An empty picture counts as blank: all_of is then true without calling front().
bool Frame::blank() const {
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t pixel) { return pixel == pixels.front(); });
}

void Frame::savePpm(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << ' ' << height << "\n255\n";
    for (const std::uint32_t pixel : pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16 & 0xff), static_cast<char>(pixel >> 8 & 0xff),
                             static_cast<char>(pixel & 0xff)};
        file.write(rgb, 3);
    }
}
