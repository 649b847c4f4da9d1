// The focus moved by the keyboard or by a screen reader, not by a click: an
// entry reached so has its whole text selected, so that typing replaces it, as
// on the rest of the desktop, and a screen reader reads it as selected.
#pragma once

#include "toolkit/widgets/widget.hpp"
#include "toolkit/widgets/window.hpp"

namespace toolkit {

void focusByKeyboard(Window& window, Widget* widget);

}  // namespace toolkit
