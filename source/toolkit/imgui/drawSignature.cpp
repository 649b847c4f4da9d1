#include "drawSignature.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace toolkit::imgui {

namespace {

// FNV-1a: cheap, and a frame's draw lists are a few tens of kilobytes.
class Hash {
public:
    template <typename Value>
    void add(const Value& value) {
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (const unsigned char byte : bytes) state_ = (state_ ^ byte) * 0x100000001b3ULL;
    }
    void addText(std::string_view text) {
        for (const char character : text) add(character);
    }
    std::uint64_t value() const { return state_; }

private:
    std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

// Where drawing in ImGui's units lands in framebuffer pixels, with a pixel
// to spare for antialiased edges.
struct Bounds {
    float left = std::numeric_limits<float>::max();
    float top = std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::lowest();

    void add(const ImVec2& point) {
        left = std::min(left, point.x);
        top = std::min(top, point.y);
        right = std::max(right, point.x);
        bottom = std::max(bottom, point.y);
    }
    PixelRect pixels(const ImVec4& clip, const ImVec2& scale) const {
        if (right < left) return {};
        const auto low = [](float value, float by) { return static_cast<int>(std::floor(value * by)) - 1; };
        const auto high = [](float value, float by) { return static_cast<int>(std::ceil(value * by)) + 1; };
        PixelRect rect{low(std::max(left, clip.x), scale.x), low(std::max(top, clip.y), scale.y),
                       high(std::min(right, clip.z), scale.x), high(std::min(bottom, clip.w), scale.y)};
        return rect.empty() ? PixelRect{} : rect;
    }
};

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Hashes the indices [from, to) of the list as drawn (the vertices they
// name, the texture and clipping of their commands, not where they sit in
// the buffers), and returns the pixels they can cover.
PixelRect addDrawing(Hash& hash, const ImDrawList& list, int from, int to, const ImVec2& scale) {
    PixelRect covers;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        const int start = std::max(from, static_cast<int>(command.IdxOffset));
        const int end = std::min(to, static_cast<int>(command.IdxOffset + command.ElemCount));
        if (start >= end) continue;
        hash.add(command.ClipRect);
        hash.add(command.TextureId);
        hash.add(command.UserCallback);
        hash.add(end - start);
        Bounds bounds;
        for (int index = start; index < end; ++index) {
            const ImDrawVert& vertex = list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[index])];
            hash.add(vertex.pos);
            hash.add(vertex.uv);
            hash.add(vertex.col);
            bounds.add(vertex.pos);
        }
        covers = bounding(covers, bounds.pixels(command.ClipRect, scale));
    }
    return covers;
}

}  // namespace

FrameSignature signatureOf(const ImDrawData& data, const ImDrawList* content, const std::vector<DrawnRange>& ranges,
                           std::uint64_t look) {
    FrameSignature signature;
    Hash global;
    global.add(look);
    global.add(data.DisplayPos);
    global.add(data.DisplaySize);
    global.add(data.FramebufferScale);
    const ImVec2 scale = data.FramebufferScale;
    for (const ImDrawList* list : data.CmdLists) {
        const int end = list->IdxBuffer.Size;
        if (list != content) {
            // Another window (the menu): one part, known by its name.
            Hash named;
            named.addText(list->_OwnerName != nullptr ? list->_OwnerName : "");
            Hash drawing;
            const PixelRect covers = addDrawing(drawing, *list, 0, end, scale);
            signature.parts.push_back({static_cast<std::uintptr_t>(named.value()), drawing.value(), covers});
            continue;
        }
        // What lies between the controls' ranges belongs to the whole window.
        int next = 0;
        for (const DrawnRange& range : ranges) {
            addDrawing(global, *list, next, range.from, scale);
            Hash drawing;
            const PixelRect covers = addDrawing(drawing, *list, range.from, range.to, scale);
            signature.parts.push_back({reinterpret_cast<std::uintptr_t>(range.key), drawing.value(), covers});
            next = range.to;
        }
        addDrawing(global, *list, next, end, scale);
    }
    signature.global = global.value();
    return signature;
}

}  // namespace toolkit::imgui
