// Finds the desktop's sans-serif font through fontconfig.
#pragma once

#include <optional>
#include <string>

namespace toolkit::desktop {

// Path of a TrueType or OpenType sans-serif font (DejaVu Sans on a plain
// Debian desktop), or nullopt when fontconfig knows none that ImGui can read.
std::optional<std::string> findSansSerifFont();

}  // namespace toolkit::desktop
