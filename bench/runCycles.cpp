// A long session: Run pressed and its result taken, cycle after cycle, through
// the real Run action, Application and UI-thread queue, so each cycle starts
// and ends one background task. Each cycle also presses Run a second time
// while the search runs, which is refused. Prints the resident memory at the
// start, after a warm-up and at the end; built with AddressSanitizer, its
// LeakSanitizer checks at exit that nothing was left behind.
// usage: runCycles [CYCLES]   (100000 by default)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "calculator/runControl.hpp"
#include "parasitic.hpp"
#include "toolkit/application.hpp"
#include "toolkit/widgets/label.hpp"

namespace {

// A field of /proc/self/status, such as VmRSS (in KiB) or Threads.
long statusField(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

double mebibytes(long kibibytes) { return static_cast<double>(kibibytes) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
    const long cycles = argc > 1 ? std::stol(argv[1]) : 100000;
    const long warmUp = cycles < 1000 ? cycles / 10 : 1000;

    valuesStruct values;
    toolkit::Label errorLabel("Errors will appear here");
    toolkit::Label resultLabel("Result will appear here");
    toolkit::Application application;
    const auto run = makeRunAction(values, resultLabel, errorLabel, application, getPara);
    const auto queue = application.uiQueue();

    const long residentAtStart = statusField("VmRSS");
    long residentAfterWarmUp = residentAtStart;
    long wrongResults = 0;
    const auto started = std::chrono::steady_clock::now();
    for (long cycle = 0; cycle < cycles; ++cycle) {
        if (cycle == warmUp) residentAfterWarmUp = statusField("VmRSS");
        values.x = 1 + cycle % 1000000;
        values.n = 1 + cycle % 9;
        run();
        run();
        while (values.isRunning) {
            queue->waitForTask(std::chrono::seconds(1));
            queue->runPending();
        }
        if (resultLabel.text() != resultMessage(values.x, values.n, getPara(values.x, values.n))) ++wrongResults;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    const long residentAtEnd = statusField("VmRSS");

    std::printf("cycles:              %ld (two Run presses each, one refused)\n", cycles);
    std::printf("time:                %.1f s, %.0f us per cycle\n", took.count(),
                took.count() * 1e6 / static_cast<double>(cycles));
    std::printf("resident memory:     %.1f MiB at start, %.1f MiB after %ld cycles, %.1f MiB at end\n",
                mebibytes(residentAtStart), mebibytes(residentAfterWarmUp), warmUp, mebibytes(residentAtEnd));
    std::printf("growth after warm-up: %ld KiB\n", residentAtEnd - residentAfterWarmUp);
    std::printf("peak resident memory: %.1f MiB\n", mebibytes(statusField("VmHWM")));
    std::printf("threads at end:      %ld\n", statusField("Threads"));
    std::printf("wrong results:       %ld\n", wrongResults);
    return wrongResults == 0 ? 0 : 1;
}
