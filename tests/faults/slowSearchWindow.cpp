// The digitshifter window with a search that takes a minute, so a test can
// close the window while a run is under way. The search creates the file named
// by the first argument when it starts, to tell the test when to close.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "digitshifter.hpp"

// Every library stays loaded until the process ends. Mesa's driver, unloaded
// when GLFW terminates, takes with it the only pointers to a few blocks it
// never frees, and LeakSanitizer would blame them on nobody it can name.
extern "C" int dlclose(void*) { return 0; }

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: slowSearchWindow STARTED_FILE\n";
        return 2;
    }
    const std::string startedFile = argv[1];
    return runDigitshifter([startedFile](std::int64_t, std::int64_t) -> std::optional<std::string> {
        std::ofstream(startedFile) << "searching\n";
        // Busy, as a real search is, rather than asleep: the process must end
        // with a thread that is really running.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
        }
        return std::nullopt;
    });
}
