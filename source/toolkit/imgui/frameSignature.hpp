// What a frame drew, in a form two frames can be compared by: a hash of all
// that concerns the whole window, and for each part of it (a control, the
// menu) a hash of its drawing and the pixels it covers. No ImGui here, so the
// comparison is tested on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "damageRegion.hpp"

namespace toolkit::imgui {

struct DrawnPart {
    std::uintptr_t key = 0;  // the same part in every frame (a widget's address, say)
    std::uint64_t hash = 0;  // of its vertices, texture and clipping as drawn
    PixelRect covers;        // every pixel its drawing can touch
};

struct FrameSignature {
    std::uint64_t global = 0;  // size, scale, background, and whatever no part owns
    std::vector<DrawnPart> parts;  // in drawing order
};

// The pixels that may differ between the two frames' pictures: where a part
// changed, before and after; the whole window when anything global did, or
// the parts are not the same ones in the same order (a menu opened or closed).
DamageRegion changedBetween(const FrameSignature& before, const FrameSignature& after);

}  // namespace toolkit::imgui
