/*
 * Shows the built window for real and turns a failure to open it into a message on stderr and exit
 * status 1.
 */
#include "digitshifter.hpp"

#include <iostream>

#include "digitshifterWidgets.hpp"

int runDigitshifter(const searchFunction& search) {
    return buildDigitshifter(search, [](toolkit::Application&, toolkit::Window& mainWindow) {
        if (const auto failure = mainWindow.showAndRun()) {
            std::cerr << "digitshifter: cannot open a window: " << *failure << '\n';
            return 1;
        }
        return 0;
    });
}
