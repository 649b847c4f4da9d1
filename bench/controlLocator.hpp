// Finds where to click in a picture of the digitshifter window, without reading text.
#pragma once

#include <optional>

#include "frame.hpp"

struct point {
    int x = 0;
    int y = 0;
};

struct digitshifterControls {
    point nEntry;
    point run;
};

std::optional<digitshifterControls> locateControls(const Frame& picture);
