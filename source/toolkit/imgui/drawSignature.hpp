// A frame's signature (frameSignature.hpp) from ImGui's draw data: each
// control's share of the content window's draw list, every other window as
// one part, and the rest of the content window with all that concerns the
// whole window.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "frameSignature.hpp"

namespace toolkit::imgui {

// A control's share of a draw list: the indices it added, in order.
struct DrawnRange {
    const void* key = nullptr;
    int from = 0;
    int to = 0;
};

// `content` is the draw list the ranges are of; `look` anything else that
// changes every pixel (the background the frame is cleared to, say).
FrameSignature signatureOf(const ImDrawData& data, const ImDrawList* content, const std::vector<DrawnRange>& ranges,
                           std::uint64_t look);

}  // namespace toolkit::imgui
