// A part of the window's picture, in framebuffer pixels (top left origin):
// a few rectangles, or the whole of it.
#pragma once

#include <vector>

namespace toolkit::imgui {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;   // past the last column
    int bottom = 0;  // past the last row
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
};

class DamageRegion {
public:
    static DamageRegion whole() {
        DamageRegion region;
        region.whole_ = true;
        return region;
    }

    bool isWhole() const { return whole_; }
    bool empty() const { return !whole_ && rects_.empty(); }
    // Disjoint enough to draw each apart: overlapping ones are merged.
    const std::vector<PixelRect>& rects() const { return rects_; }

    void add(PixelRect rect);
    void add(const DamageRegion& other);

    // The rectangles within a picture of this size; the whole of it for a whole region.
    std::vector<PixelRect> within(int width, int height) const;

private:
    bool whole_ = false;
    std::vector<PixelRect> rects_;
};

}  // namespace toolkit::imgui
