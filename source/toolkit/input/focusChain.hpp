// The order in which Tab visits the controls: every entry and button, in
// reading order (top to bottom, left to right within a grid row).
#pragma once

#include <vector>

#include "toolkit/widgets/widget.hpp"

namespace toolkit {

std::vector<Widget*> focusableWidgets(Widget& root);

// The control after (or, backwards, before) current, wrapping around; the first
// (or last) one when current is not in the chain. nullptr when there is none.
Widget* nextInFocusChain(Widget& root, const Widget* current, bool backwards);

}  // namespace toolkit
