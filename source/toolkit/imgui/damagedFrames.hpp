// Frames drawn only where they differ from the picture they are drawn over,
// and handed to the display server as only those rectangles. Over the back
// buffer where EGL tells its age, else over a kept picture
// (keptPicture.hpp); a frame that changed nothing draws nothing.
#pragma once

#include <imgui.h>

#include <optional>
#include <vector>

#include "damageHistory.hpp"
#include "drawSignature.hpp"
#include "frameSignature.hpp"
#include "keptPicture.hpp"
#include "toolkit/display/bufferSwap.hpp"

struct GLFWwindow;

namespace toolkit::imgui {

class DamagedFrames {
public:
    // With the window's context current.
    explicit DamagedFrames(GLFWwindow* window) : swap_(window) {}

    // The next frame draws and hands over everything: the window was exposed,
    // resized, rescaled or restyled.
    void drawWholeNext() { wholeNext_ = true; }

    // `content` and `ranges` say which control drew what (drawSignature.hpp).
    void present(ImDrawData& data, const ImDrawList* content, const std::vector<DrawnRange>& ranges,
                 const ImVec4& background);

private:
    display::BufferSwap swap_;
    KeptPicture kept_;
    DamageHistory history_;
    std::optional<FrameSignature> last_;
    bool wholeNext_ = true;
};

}  // namespace toolkit::imgui
