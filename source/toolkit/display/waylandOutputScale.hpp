// The scale the compositor will show a new window at, asked before there is a
// window, so that the font is rasterised once, at that scale. Where the
// compositor draws windows at fractional scales (wp_fractional_scale_v1, as
// GLFW 3.4 speaks it), that is the output's own: its pixels over its size in
// the compositor's units, which xdg-output tells; elsewhere its whole scale.
#pragma once

#include <wayland-client.h>

namespace toolkit::display {

struct OutputPixels {
    int width = 0;   // the output's mode, in its pixels
    int height = 0;
    int wholeScale = 1;  // wl_output's scale
};

// Waits for the compositor's answers outputAnswerLimitMs at most; its whole
// scale if they do not come.
float expectedWindowScale(wl_display* display, wl_output* output, OutputPixels pixels);

constexpr int outputAnswerLimitMs = 200;

}  // namespace toolkit::display
