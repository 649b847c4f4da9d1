/*
 * Keeps damage as a short list of rectangles that neither overlap nor share an edge, or as a whole
 * flag that absorbs whatever is added later. A new rectangle first swallows the ones it touches
 * and is then stored. The picture's size plays no part until within clips the list to it.
 */
#include "damageRegion.hpp"

#include <algorithm>

namespace toolkit::imgui {

namespace {

// Each rectangle costs a pass over the frame's draw commands; past this many
// one bounding rectangle is drawn instead.
constexpr std::size_t mostRects = 4;

// Right and bottom are exclusive, so <= also joins neighbours: {0,0,10,10} and {10,0,20,10} touch
// and become {0,0,20,10}.
bool touch(const PixelRect& a, const PixelRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

void DamageRegion::add(PixelRect rect) {
    if (whole_ || rect.empty()) return;
    // A merged rectangle may now touch others it did not before.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (!touch(*it, rect)) continue;
            rect = bounding(*it, rect);
            rects_.erase(it);
            merged = true;
            // The erase invalidated the iterator, so the scan starts again with the grown
            // rectangle.
            break;
        }
    }
    rects_.push_back(rect);
    // A fifth separate rectangle collapses the list into one.
    if (rects_.size() > mostRects) {
        PixelRect all = rects_.front();
        for (const PixelRect& each : rects_) all = bounding(all, each);
        rects_ = {all};
    }
}

void DamageRegion::add(const DamageRegion& other) {
    if (other.whole_) {
        whole_ = true;
        rects_.clear();
        return;
    }
    for (const PixelRect& rect : other.rects_) add(rect);
}

std::vector<PixelRect> DamageRegion::within(int width, int height) const {
    if (whole_) return {{0, 0, width, height}};
    std::vector<PixelRect> clipped;
    for (const PixelRect& rect : rects_) {
        const PixelRect inside{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                               std::min(rect.bottom, height)};
        if (!inside.empty()) clipped.push_back(inside);
    }
    return clipped;
}

}  // namespace toolkit::imgui
