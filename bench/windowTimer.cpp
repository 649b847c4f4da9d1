// Times one start of a desktop program from the X server's side: exec, the map
// of its top-level window, and the first picture that is already the settled
// one (the window unchanged for --quiet-ms). Then idle CPU and memory, and for
// digitshifter (--run-with) the time from Run's release to the picture that
// shows the result. Prints one line of key=value.
//
// Usage: windowTimer [options] -- program [arguments]
//   --name NAME           label for the output line
//   --display NAME        the X server to use, on which nothing else may map windows
//                         (else an Xvfb of its own)
//   --quiet-ms MS         how long the window must stay unchanged to count as settled (500)
//   --idle-seconds S      how long idle CPU is counted after the window settled (5)
//   --run-with N[,N...]   digitshifter: for each N in turn, set N (X stays 1) and time Run
//   --n-entry X,Y --run X,Y   where to click, instead of finding it in the picture
//   --save DIR            write the settled picture and every other one as PPM
//   --stderr FILE         the program's stderr goes to FILE (else nowhere); the line
//                         then also gives the exec's CLOCK_MONOTONIC time (execAtMs)
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "controlLocator.hpp"
#include "privateXServer.hpp"
#include "processControl.hpp"
#include "windowWatcher.hpp"

namespace {

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr double timeoutMs = 30000;
// A click or key held as long as a person holds it, below ImGui's key repeat delay.
constexpr double holdMs = 100;

struct options {
    std::string name;
    std::string display;
    double quietMs = 500;
    double idleSeconds = 5;
    std::vector<std::string> runWith;
    std::optional<point> nEntry;
    std::optional<point> run;
    std::string saveDir;
    std::string errorsTo;
    std::vector<std::string> command;
};

point parsePoint(const std::string& text) {
    point at;
    char comma = 0;
    std::istringstream in(text);
    if (!(in >> at.x >> comma >> at.y) || comma != ',') throw std::runtime_error("expected X,Y, not " + text);
    return at;
}

std::vector<std::string> parseValues(const std::string& text) {
    std::vector<std::string> values;
    std::istringstream in(text);
    for (std::string value; std::getline(in, value, ',');) {
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("--run-with takes positive whole numbers, not " + value);
        values.push_back(value);
    }
    return values;
}

options parseOptions(int argc, char** argv) {
    options chosen;
    int index = 1;
    auto value = [&]() -> std::string {
        if (index + 1 >= argc) throw std::runtime_error(std::string(argv[index]) + " needs a value");
        return argv[++index];
    };
    for (; index < argc; ++index) {
        const std::string word = argv[index];
        if (word == "--") {
            chosen.command.assign(argv + index + 1, argv + argc);
            break;
        }
        if (word == "--name") chosen.name = value();
        else if (word == "--display") chosen.display = value();
        else if (word == "--quiet-ms") chosen.quietMs = std::stod(value());
        else if (word == "--idle-seconds") chosen.idleSeconds = std::stod(value());
        else if (word == "--run-with") chosen.runWith = parseValues(value());
        else if (word == "--n-entry") chosen.nEntry = parsePoint(value());
        else if (word == "--run") chosen.run = parsePoint(value());
        else if (word == "--save") chosen.saveDir = value();
        else if (word == "--stderr") chosen.errorsTo = value();
        else throw std::runtime_error("unknown option " + word);
    }
    if (chosen.command.empty()) throw std::runtime_error("usage: windowTimer [options] -- program [arguments]");
    if (chosen.name.empty()) chosen.name = chosen.command.front();
    return chosen;
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Where the pictures since index first show settled, and how many differed before.
struct arrival {
    const Frame* first = nullptr;
    int blank = 0;  // one colour: nothing drawn yet
    int wrong = 0;  // drawn, but not what the window settles on
};

arrival firstShowing(const std::vector<Frame>& frames, std::size_t from, const Frame& settled) {
    arrival found;
    for (std::size_t index = from; index < frames.size(); ++index) {
        const Frame& frame = frames[index];
        if (frame.samePicture(settled)) {
            if (found.first == nullptr) found.first = &frame;
        } else if (frame.blank()) {
            ++found.blank;
        } else {
            ++found.wrong;
        }
    }
    return found;
}

void saveFrames(const std::string& dir, const std::string& prefix, const std::vector<Frame>& frames,
                std::size_t from, double zeroMs) {
    for (std::size_t index = from; index < frames.size(); ++index)
        frames[index].savePpm(dir + "/" + prefix + "-" + std::to_string(index - from) + "-at-" +
                              fixed(frames[index].ms - zeroMs, 1) + "ms.ppm");
}

void hold(WindowWatcher& watcher, double ms) { watcher.recordUntil(monotonicMs() + ms); }

void click(WindowWatcher& watcher, point at) {
    watcher.movePointer(at.x, at.y);
    hold(watcher, holdMs);
    watcher.button(true);
    hold(watcher, holdMs);
    watcher.button(false);
}

void pressKeys(WindowWatcher& watcher, std::initializer_list<const char*> chord) {
    for (const char* name : chord) watcher.key(name, true);
    hold(watcher, holdMs / 2);
    for (auto name = std::rbegin(chord); name != std::rend(chord); ++name) watcher.key(*name, false);
    hold(watcher, holdMs / 2);
}

// Sets N, then times Run from its release: to the first picture that differs and
// to the first that is already the settled one.
std::string timeRun(WindowWatcher& watcher, const options& chosen, const std::string& n) {
    const auto located = locateControls(watcher.grab());
    if (!located && (!chosen.nEntry || !chosen.run))
        throw std::runtime_error("cannot find the N entry and Run in the picture; give --n-entry and --run");
    const point nEntry = chosen.nEntry.value_or(located ? located->nEntry : point{});
    const point run = chosen.run.value_or(located ? located->run : point{});

    click(watcher, nEntry);
    pressKeys(watcher, {"Control_L", "a"});
    pressKeys(watcher, {"BackSpace"});
    for (const char digit : n) {
        const char keysym[2] = {digit, 0};  // a digit's keysym is named by the digit
        pressKeys(watcher, {keysym});
    }
    pressKeys(watcher, {"Return"});
    watcher.movePointer(run.x, run.y);
    if (!watcher.recordUntilSettled(chosen.quietMs, monotonicMs() + timeoutMs))
        throw std::runtime_error("the window did not settle after N was changed");
    const Frame before = watcher.grab();

    watcher.button(true);
    hold(watcher, 1.5 * holdMs);
    const std::size_t mark = watcher.frames().size();
    const double releaseMs = monotonicMs();
    watcher.button(false);
    if (!watcher.recordUntilSettled(chosen.quietMs, monotonicMs() + timeoutMs))
        throw std::runtime_error("the window did not settle after Run");
    const Frame after = watcher.grab();
    if (after.samePicture(before)) throw std::runtime_error("Run changed nothing in the window");
    const arrival result = firstShowing(watcher.frames(), mark, after);
    if (result.first == nullptr) throw std::runtime_error("no picture after Run's release showed the result");
    if (!chosen.saveDir.empty()) {
        after.savePpm(chosen.saveDir + "/run" + n + "-settled.ppm");
        saveFrames(chosen.saveDir, "run" + n, watcher.frames(), mark, releaseMs);
    }
    const std::string key = "N" + n;
    return "\treleaseToFirstPicture" + key + "Ms=" + fixed(watcher.frames()[mark].ms - releaseMs, 2) +
           "\treleaseToResult" + key + "Ms=" + fixed(result.first->ms - releaseMs, 2) +
           "\tpicturesBeforeResult" + key + "=" + std::to_string(result.wrong + result.blank);
}

// Which of Mesa's OpenGL front ends the program has loaded, if any.
std::string mesaFrontEnd(pid_t pid) {
    if (mapsLibrary(pid, "libEGL_mesa")) return "egl";
    if (mapsLibrary(pid, "libGLX_mesa")) return "glx";
    return "none";
}

std::string measure(const options& chosen) {
    std::optional<PrivateXServer> server;
    std::string display = chosen.display;
    if (display.empty()) display = server.emplace(screenWidth, screenHeight).name();
    WindowWatcher watcher(display);
    // Pointing at nothing, so that no control starts highlighted.
    watcher.parkPointer();
    const startedProgram program = startProgram(chosen.command, display, chosen.errorsTo);
    watcher.timeCpuOf(program.pid);
    struct ender {
        pid_t pid;
        ~ender() { endProcess(pid, 2000); }
    } endAtLast{program.pid};
    const double deadline = program.execMs + timeoutMs;

    const double mapMs = watcher.waitForMap(deadline);
    if (mapMs < 0)
        throw std::runtime_error(stillRunning(program.pid) ? "no window was mapped" : "the program ended before its window was mapped");
    if (!watcher.recordUntilSettled(chosen.quietMs, deadline)) throw std::runtime_error("the window never settled");
    const Frame settled = watcher.grab();
    const arrival first = firstShowing(watcher.frames(), 0, settled);
    if (first.first == nullptr) throw std::runtime_error("no picture showed the settled window");
    // Copied now: pictures taken later may move the frames in memory.
    const double firstRightMs = first.first->ms;
    const double firstRightEarliestMs = first.first->earliestMs;
    const double cpuToFirstRight = first.first->cpuMs;
    const std::size_t startFrames = watcher.frames().size();
    if (!chosen.saveDir.empty()) {
        settled.savePpm(chosen.saveDir + "/start-settled.ppm");
        saveFrames(chosen.saveDir, "start", watcher.frames(), 0, program.execMs);
    }

    const double cpuToSettled = processCpuMs(program.pid);
    const long damageBefore = watcher.damageCount();
    hold(watcher, chosen.idleSeconds * 1000);
    const double idleCpu = (processCpuMs(program.pid) - cpuToSettled) / 10 / std::max(chosen.idleSeconds, 1e-9);
    const long idleDamage = watcher.damageCount() - damageBefore;
    const long rss = residentKiB(program.pid);

    std::string line = "name=" + chosen.name + "\tmesa=" + mesaFrontEnd(program.pid) +
                       "\texecToMapMs=" + fixed(mapMs - program.execMs, 2) +
                       "\texecToFirstRightMs=" + fixed(firstRightMs - program.execMs, 2) +
                       "\tmapToFirstRightMs=" + fixed(firstRightMs - mapMs, 2) +
                       "\tpictures=" + std::to_string(startFrames) +
                       "\tblankPictures=" + std::to_string(first.blank) +
                       "\twrongPictures=" + std::to_string(first.wrong) +
                       "\tfirstRightUncertaintyMs=" + fixed(firstRightMs - firstRightEarliestMs, 2) +
                       "\tcpuToFirstRightMs=" + fixed(cpuToFirstRight, 1) +
                       "\tcpuToSettledMs=" + fixed(cpuToSettled, 1) +
                       (chosen.idleSeconds > 0 ? "\tidleCpuPercent=" + fixed(idleCpu, 1) +
                                                     "\tidleDamage=" + std::to_string(idleDamage)
                                               : "") +
                       "\trssMiB=" + fixed(static_cast<double>(rss) / 1024, 1) +
                       "\twindow=" + std::to_string(settled.width) + "x" + std::to_string(settled.height);
    if (!chosen.errorsTo.empty()) line += "\texecAtMs=" + fixed(program.execMs, 3);
    if (!chosen.runWith.empty()) {
        // No window manager runs: give the window the keyboard focus as one would.
        watcher.focus();
        for (const auto& n : chosen.runWith) line += timeRun(watcher, chosen, n);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // Woken first on a busy machine, the timer reads each picture soon after its
    // damage (allowed for root; the programs it starts run at the ordinary priority).
    setpriority(PRIO_PROCESS, 0, -10);
    try {
        const options chosen = parseOptions(argc, argv);
        std::cout << measure(chosen) << std::endl;
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "windowTimer: " << failure.what() << '\n';
        return 1;
    }
}
