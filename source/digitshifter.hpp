// The digitshifter window: its widgets shown in the real window until it is closed.
#pragma once

#include "calculator/runControl.hpp"

// Returns the process's exit status: 0 once the window was closed, 1 when no
// window could be opened.
int runDigitshifter(const searchFunction& search);
