// What ATK asks of a toolkit as a whole, through AtkUtilClass: the root
// object, the toolkit's name and version, the key listeners (the bridge
// registers one that asks the screen reader about every key), and the event
// listeners, counted on their way to ATK's own.
#pragma once

#include <atk/atk.h>

#include "windowAccess.hpp"

namespace toolkit::atk {

// Hands ATK the root. The hooks stay in place.
void setAtkRoot(AtkObject* root);

// Offers the key to the listeners; true when one of them consumed it.
bool offerKey(const KeyEvent& event);

// Whether anyone listens to ATK's events. The bridge does only while a screen
// reader (or other client) is registered, and starts some round trips after
// it was initialised: what is told before then goes nowhere.
bool eventsListened();

}  // namespace toolkit::atk
