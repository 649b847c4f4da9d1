#include "desktopFont.hpp"

#include <fontconfig/fontconfig.h>

#include <string_view>

namespace toolkit::desktop {

namespace {

// ImGui's rasteriser reads TrueType outlines only, not bitmap or Type 1 fonts.
bool isReadableByImGui(std::string_view path) {
    return path.ends_with(".ttf") || path.ends_with(".otf") || path.ends_with(".ttc");
}

}  // namespace

std::optional<std::string> findSansSerifFont() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return std::nullopt;

    std::optional<std::string> found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Sorted by closeness: the first readable one is the best we can draw.
    if (FcFontSet* candidates = FcFontSort(config, pattern, FcFalse, nullptr, &result)) {
        for (int i = 0; i < candidates->nfont && !found; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(candidates->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
                isReadableByImGui(reinterpret_cast<const char*>(file)))
                found = reinterpret_cast<const char*>(file);
        }
        FcFontSetDestroy(candidates);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

}  // namespace toolkit::desktop
