// Tells the screen reader that something it was told has changed, through the
// ATK signals the bridge turns into AT-SPI events, and records the new state.
#pragma once

#include <string>

#include "accessibleNode.hpp"

namespace toolkit::atk {

// A label's text (text-changed delete and insert, and its name), or an entry's
// (the edited characters only, so typing reads as typing). False when it had
// not changed.
bool tellText(Node& node, const std::string& now);

// An entry's text, then its selection and caret as a GTK entry tells them:
// text-selection-changed when what is selected changed, then text-caret-moved.
void tellEntry(Node& node);

void tellFocus(Node& node, bool focused);

void tellExtents(Node& node, Rect now);

// The frame's "active" state with window:activate or window:deactivate.
void tellActive(Tree& tree, bool active);

// Says the message without moving the focus: the notification shows it anew.
// Screen readers speak a notification that appears once, as they do a GTK
// program's; ATK's announcement beside it would have Orca 48 say it twice.
void announce(Tree& tree, const std::string& message);

}  // namespace toolkit::atk
