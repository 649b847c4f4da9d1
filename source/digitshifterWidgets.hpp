// The digitshifter window's widgets: every one with its first text, in its
// place, with the actions wired. The program shows them in the real window;
// the accessibility tests hand them to a stand-in.
#pragma once

#include <functional>

#include "calculator/runControl.hpp"
#include "toolkit/application.hpp"
#include "toolkit/widgets/window.hpp"

// Shows the window and returns the process's exit status once it is done.
using showFunction = std::function<int(toolkit::Application& application, toolkit::Window& mainWindow)>;

// Creates the settings record, the application and the window with its
// widgets, then hands the window to show; everything lives until show returns.
int buildDigitshifter(const searchFunction& search, const showFunction& show);
