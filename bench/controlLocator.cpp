// The dark theme draws entries and buttons as blue-tinted boxes on a near-black
// window, and every text in grey or white. So the rows of the picture that hold
// tinted boxes, split into boxes by the blank columns between them, give the
// window's controls top to bottom: the X entry beside Change X, the N entry
// beside Change Y, then Run alone across the whole width. Only that order is
// assumed, not sizes or positions, which follow the font and the window.
#include "controlLocator.hpp"

#include <vector>

namespace {

bool tinted(std::uint32_t pixel) {
    const int red = static_cast<int>(pixel >> 16 & 0xff);
    const int green = static_cast<int>(pixel >> 8 & 0xff);
    const int blue = static_cast<int>(pixel & 0xff);
    return blue >= red + 24 && blue >= green;
}

struct box {
    int left, top, right, bottom;  // right and bottom exclusive
    point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// Boxes in one band of rows: runs of columns with any tinted pixel. Gaps of a
// pixel or two are the edges of glyphs, not the space between two controls.
std::vector<box> boxesIn(const Frame& picture, int top, int bottom) {
    constexpr int smallestGap = 3;
    constexpr int narrowest = 12;
    std::vector<box> boxes;
    int start = -1;
    int lastTinted = -smallestGap - 1;
    for (int x = 0; x <= picture.width; ++x) {
        bool any = false;
        for (int y = top; x < picture.width && y < bottom && !any; ++y) any = tinted(picture.at(x, y));
        if (any) {
            if (start < 0 || x - lastTinted > smallestGap) {
                if (start >= 0 && lastTinted + 1 - start >= narrowest) boxes.push_back({start, top, lastTinted + 1, bottom});
                start = x;
            }
            lastTinted = x;
        }
    }
    if (start >= 0 && lastTinted + 1 - start >= narrowest) boxes.push_back({start, top, lastTinted + 1, bottom});
    return boxes;
}

}  // namespace

std::optional<digitshifterControls> locateControls(const Frame& picture) {
    constexpr int fewestTintedInARow = 12;
    std::vector<std::vector<box>> rows;
    int top = -1;
    for (int y = 0; y <= picture.height; ++y) {
        int count = 0;
        for (int x = 0; y < picture.height && x < picture.width; ++x) count += tinted(picture.at(x, y)) ? 1 : 0;
        const bool boxed = count >= fewestTintedInARow;
        if (boxed && top < 0) top = y;
        if (!boxed && top >= 0) {
            rows.push_back(boxesIn(picture, top, y));
            top = -1;
        }
    }
    if (rows.size() != 3 || rows[0].size() != 2 || rows[1].size() != 2 || rows[2].size() != 1) return std::nullopt;
    const box& run = rows[2][0];
    if (run.right - run.left < rows[1][1].right - rows[1][0].left - 4) return std::nullopt;
    return digitshifterControls{rows[1][0].centre(), run.centre()};
}
