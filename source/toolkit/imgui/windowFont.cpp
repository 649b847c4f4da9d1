#include "windowFont.hpp"

#include <cmath>

#include "toolkit/desktop/desktopFont.hpp"
#include "toolkit/startupMarks.hpp"

namespace toolkit::imgui {

namespace {

constexpr float basePixelSize = 16.0f;

WindowFont buildFont(float layoutScale, float rasterScale) {
    WindowFont font;
    font.atlas = std::make_unique<ImFontAtlas>();
    const float pixelSize = std::round(basePixelSize * rasterScale);
    // Drawn at the layout's size: where the window system scales the picture
    // up itself, text made at its scale and drawn smaller comes out sharp.
    font.globalScale = basePixelSize * layoutScale / pixelSize;
    STARTUP_MARK("font lookup started");
    const auto fontPath = desktop::findSansSerifFont();
    STARTUP_MARK("font found");
    if (!fontPath || font.atlas->AddFontFromFileTTF(fontPath->c_str(), pixelSize) == nullptr) {
        // The built-in font is small, so it is scaled up rather than shown at 13 px.
        ImFontConfig builtIn;
        builtIn.SizePixels = std::round(13.0f * rasterScale);
        font.atlas->AddFontDefault(&builtIn);
        font.globalScale = basePixelSize * layoutScale / builtIn.SizePixels;
    }
    // The texture in the form the OpenGL backend asks for, made here too.
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    font.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    STARTUP_MARK("font rasterised");
    return font;
}

}  // namespace

std::future<WindowFont> loadWindowFont(float layoutScale, float rasterScale) {
    return std::async(std::launch::async, buildFont, layoutScale, rasterScale);
}

}  // namespace toolkit::imgui
