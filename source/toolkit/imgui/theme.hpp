// The window's colours, light or dark as the desktop prefers.
#pragma once

#include "toolkit/desktop/colorScheme.hpp"

namespace toolkit::imgui {

// ImGui's own light or dark colours (dark without a preference), with the few
// changed that left some text under 4.5:1 against its background or the
// focus ring hard to see. Sizes are left alone; takes effect from the next frame.
void applyLook(desktop::ColorScheme scheme);

}  // namespace toolkit::imgui
