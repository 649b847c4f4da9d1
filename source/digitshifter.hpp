// The digitshifter window: builds every widget, wires the actions, runs.
#pragma once

#include "calculator/runControl.hpp"

// Returns the process's exit status: 0 once the window was closed, 1 when no
// window could be opened.
int runDigitshifter(const searchFunction& search);
