// Tells the screen reader that something it was told has changed, through the
// ATK signals the bridge turns into AT-SPI events, and records the new state.
#pragma once

#include <string>

#include "accessibleNode.hpp"

namespace toolkit::atk {

// A label's text (text-changed delete and insert, and its name), or an entry's
// (the edited characters only, so typing reads as typing, and the caret).
// False when it had not changed.
bool tellText(Node& node, const std::string& now);

void tellFocus(Node& node, bool focused);

void tellExtents(Node& node, Rect now);

// The frame's "active" state with window:activate or window:deactivate.
void tellActive(Tree& tree, bool active);

// Says the message without moving the focus: as ATK's announcement, and as
// the notification showing it anew, which is what Orca before 45 speaks.
void announce(Tree& tree, const std::string& message);

}  // namespace toolkit::atk
