/*
 * Compares the signature of a frame with that of the one before, redraws the rectangles that
 * differ and swaps with a list of what changed. The draw data passes through ImGui's backend once
 * for every rectangle, with its clipping narrowed for that pass and put back afterwards. What gets
 * redrawn depends on the picture underneath: a back buffer of known age, a kept picture, or
 * neither, which means the whole window. The outcome of the swap decides whether the history moves
 * on or starts afresh.
 */
#include "damagedFrames.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl2.h>

#include <cstring>

#include "toolkit/startupMarks.hpp"

namespace toolkit::imgui {

namespace {

int framebufferHeight(const ImDrawData& data) {
    return static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
}

// Each command's clipping narrowed to the rectangle, in whole pixels worked
// out as ImGui's OpenGL 2 backend works out its scissor box, so that inside
// the rectangle every pixel is drawn as the whole frame draws it.
std::vector<ImVec4> clipTo(ImDrawData& data, const PixelRect& rect) {
    const ImVec2 offset = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    const int height = framebufferHeight(data);
    // Rows counted from the bottom, as OpenGL does.
    const int rectBottom = height - rect.bottom;
    const int rectTop = height - rect.top;
    std::vector<ImVec4> saved;
    for (ImDrawList* list : data.CmdLists) {
        for (ImDrawCmd& command : list->CmdBuffer) {
            // Saved ahead of both continues, so there is one entry per command, as restoreClips
            // expects.
            saved.push_back(command.ClipRect);
            const ImVec2 low((command.ClipRect.x - offset.x) * scale.x, (command.ClipRect.y - offset.y) * scale.y);
            const ImVec2 high((command.ClipRect.z - offset.x) * scale.x, (command.ClipRect.w - offset.y) * scale.y);
            if (high.x <= low.x || high.y <= low.y) continue;  // the backend skips it
            const int x = static_cast<int>(low.x);
            const int y = static_cast<int>(static_cast<float>(height) - high.y);
            const int width = static_cast<int>(high.x - low.x);
            const int rows = static_cast<int>(high.y - low.y);
            const int left = std::max(x, rect.left);
            const int right = std::min(x + width, rect.right);
            const int bottom = std::max(y, rectBottom);
            const int top = std::min(y + rows, rectTop);
            if (right <= left || top <= bottom) {
                // Equal corners give a box without area, which the backend skips like the commands
                // above.
                command.ClipRect = ImVec4(0, 0, 0, 0);
                continue;
            }
            // Back to ImGui's units with rows from the top again: with height 100, scale 2 and no
            // offset, a top of 80 becomes (100 - 80) / 2 = 10.
            command.ClipRect = ImVec4(static_cast<float>(left) / scale.x + offset.x,
                                      static_cast<float>(height - top) / scale.y + offset.y,
                                      static_cast<float>(right) / scale.x + offset.x,
                                      static_cast<float>(height - bottom) / scale.y + offset.y);
        }
    }
    return saved;
}

// Matches clips to commands purely by position, so the lists must not change between clipTo and
// this call.
void restoreClips(ImDrawData& data, const std::vector<ImVec4>& saved) {
    std::size_t next = 0;
    for (ImDrawList* list : data.CmdLists)
        for (ImDrawCmd& command : list->CmdBuffer) command.ClipRect = saved[next++];
}

void drawRegion(ImDrawData& data, const DamageRegion& region, const ImVec4& background) {
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = framebufferHeight(data);
    glViewport(0, 0, width, height);
    glClearColor(background.x, background.y, background.z, 1.0f);
    for (const PixelRect& rect : region.within(width, height)) {
        glEnable(GL_SCISSOR_TEST);
        // glScissor wants the lower left corner: with height 100, {10,20,50,60} becomes x 10, y
        // 40, 40 wide and 40 high. This bounds the clear.
        glScissor(rect.left, height - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
        glClear(GL_COLOR_BUFFER_BIT);
        // The backend sets a scissor box of its own for its commands, so the rectangle has to be
        // carried in their clipping.
        const std::vector<ImVec4> saved = clipTo(data, rect);
        ImGui_ImplOpenGL2_RenderDrawData(&data);
        restoreClips(data, saved);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Folds the bits of the four floats into one number for the signature, so that a new background
// changes the global hash and with it the whole window.
std::uint64_t lookOf(const ImVec4& background) {
    std::uint64_t bits[2] = {};
    static_assert(sizeof background <= sizeof bits);
    std::memcpy(bits, &background, sizeof background);
    return bits[0] * 31 + bits[1];
}

// From the top left to the bottom left, as EGL counts; none for the whole.
std::vector<display::SwapRect> swapRects(const DamageRegion& region, int width, int height) {
    std::vector<display::SwapRect> rects;
    if (region.isWhole()) return rects;
    for (const PixelRect& rect : region.within(width, height))
        rects.push_back({rect.left, height - rect.bottom, rect.right - rect.left, rect.bottom - rect.top});
    return rects;
}

}  // namespace

void DamagedFrames::present(ImDrawData& data, const ImDrawList* content, const std::vector<DrawnRange>& ranges,
                            const ImVec4& background) {
    FrameSignature signature = signatureOf(data, content, ranges, lookOf(background));
    const DamageRegion changed =
        last_ && !wholeNext_ ? changedBetween(*last_, signature) : DamageRegion::whole();
    // Moved in after the comparison has read the old signature, and before the early return, so
    // the next frame is compared with this one either way.
    last_ = std::move(signature);
    wholeNext_ = false;
    // A frame that changed nothing draws nothing, unless an earlier one was never shown.
    if (changed.empty() && history_.sinceShown().empty()) return;
    // Recorded before the swap, so that sinceShown includes this frame along with changes not yet
    // shown.
    history_.changed(changed);

    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = framebufferHeight(data);
    bool keptInPicture = false;
    if (swap_.knowsBufferAge()) {
        // The buffer may be several swaps old, so this frame's changes alone would leave stale
        // pixels; an unknown age repairs everything.
        drawRegion(data, history_.repairFor(swap_.bufferAge()), background);
    } else if (kept_.available()) {
        const bool fresh = kept_.bind(width, height);
        // Asked again after bind, so that the copy to the window depends on the state bind left.
        keptInPicture = kept_.available();
        // The kept picture already holds the previous frame, so this frame's changes are enough
        // unless it is fresh.
        drawRegion(data, fresh ? DamageRegion::whole() : changed, background);
        if (keptInPicture) kept_.copyToWindow();
    } else {
        drawRegion(data, DamageRegion::whole(), background);
    }
    STARTUP_MARK("draw data rendered");
    // After a failed swap the display server's picture is unknown, so even an unchanged next frame
    // gets past the early return and is handed over whole.
    if (swap_.swap(swapRects(history_.sinceShown(), width, height))) history_.shown();
    else history_.forget();
}

}  // namespace toolkit::imgui
