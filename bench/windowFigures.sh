#!/bin/sh
# Times the window from the X server's side, side by side with the floor of its
# stack, a window of ImGui text on the project's and on stock GLFW, and two
# desktop calculators (bench/windowTimer.cpp): exec → window
# mapped → first picture that is already the settled one, the CPU used by then,
# idle CPU and memory; for digitshifter also Run's release → the picture with
# the result. Like a desktop session, one Xvfb and one session bus serve all runs:
# the script runs itself again inside xvfb-run and dbus-run-session to measure.
# The programs take turns, one run each a round, after one warm-up round: first
# RUNS rounds of start-ups alone, close together so that each pair compared ran
# under the same load; then RUNS rounds that also count idle CPU and time Run.
# Mesa's shader cache is one folder for the whole run, filled by the warm-up
# round; with COLD_SHADER_CACHE=1 every start gets a new empty one instead, as
# a first start after installing does.
# Usage: [COLD_SHADER_CACHE=1] [BUILD_DIR=DIR] bench/windowFigures.sh [RUNS]
#   (default: 10; builds into build/, or uses DIR as already built)
# Each run's line stays in BUILD/bench/windowFigures-{start,idle}.txt
# (windowFigures-cold-*.txt with a cold cache).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --on-desktop ]; then
    "$root/scripts/install-dependencies.sh" build test
    # The calculators to compare with, and the session bus that GTK expects; only
    # this script needs them.
    missing=""
    for package in galculator x11-apps dbus-daemon; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
    done
    if [ -n "$missing" ]; then
        if [ "$(id -u)" -eq 0 ]; then asRoot=""; else asRoot="sudo"; fi
        echo "Installing:$missing"
        { $asRoot apt-get update -qq && DEBIAN_FRONTEND=noninteractive $asRoot apt-get install -y -qq --no-install-recommends $missing; } ||
            echo "could not install$missing: left out of the comparison" >&2
    fi
    [ -n "${BUILD_DIR:-}" ] || "$root/scripts/build.sh" test >/dev/null
    # Without a session bus, GTK starts one of its own through dbus-launch each time.
    bus=""
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
        bus="dbus-run-session --"
    fi
    # -ac: windowTimer starts each program without xvfb-run's XAUTHORITY, as on an Xvfb of its own.
    # shellcheck disable=SC2086  # the bus's command is words on purpose
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset -ac" $bus "$0" --on-desktop "$@"
fi
shift
# On the desktop: one Xvfb (DISPLAY) and one session bus for every run.
runs=${1:-10}
build=${BUILD_DIR:-$root/build}
idleSeconds=${IDLE_SECONDS:-5}
cold=${COLD_SHADER_CACHE:-0}
timer="$build/bench/windowTimer"
if [ "$cold" = 1 ]; then results="$build/bench/windowFigures-cold"; else results="$build/bench/windowFigures"; fi
startRuns="$results-start.txt"
idleRuns="$results-idle.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

# Made explicit, so that no cache of earlier runs or of other work decides the figures.
MESA_SHADER_CACHE_DIR="$work/shaderCache"
mkdir "$MESA_SHADER_CACHE_DIR"
export MESA_SHADER_CACHE_DIR

digitshifter="digitshifter"
floor="bare GLFW window, same context creation (EGL, GLX fall-back)"
textWindow="ImGui text window, same context creation, our GLFW and ImGui"
stockTextWindow="ImGui text window, same context creation, stock GLFW and ImGui"
galculator=""
command -v galculator >/dev/null && galculator="galculator $(dpkg-query -W -f='${Version}' galculator) (GTK 3)"
# name|command; the other windows open at digitshifter's size, learnt in the warm-up.
programs() {
    echo "$digitshifter|$build/digitshifter"
    echo "$floor|$build/bench/bareGlfwWindow --size $size"
    echo "bare GLFW window, GLX|$build/bench/bareGlfwWindow --glx --size $size"
    echo "$textWindow|$build/bench/imguiTextWindow --size $size"
    echo "$stockTextWindow|$build/bench/imguiTextWindowStockGlfw --size $size"
    echo "usual ImGui loop redrawing continuously, GLX|$build/bench/continuousRedrawBaseline"
    if [ -n "$galculator" ]; then echo "$galculator|galculator"; fi
    if command -v xcalc >/dev/null; then echo "xcalc (x11-apps $(dpkg-query -W -f='${Version}' x11-apps), Xaw)|xcalc"; fi
}

round() {  # output file, idle seconds
    programs | while IFS='|' read -r name command; do
        extra=""
        [ "$name" = "$digitshifter" ] && [ "$2" != 0 ] && extra="--run-with 4,6"
        if [ "$cold" = 1 ]; then
            MESA_SHADER_CACHE_DIR=$(mktemp -d "$work/coldCache.XXXXXX")
        fi
        # shellcheck disable=SC2086  # the command and options are words on purpose
        "$timer" --display "$DISPLAY" --name "$name" --idle-seconds "$2" $extra -- $command >>"$1"
        if [ "$cold" = 1 ]; then rm -rf "$MESA_SHADER_CACHE_DIR"; fi
    done
}

loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
"$timer" --display "$DISPLAY" --name warm-up --idle-seconds 0 -- "$build/digitshifter" >"$work/warmUp"
size=$(tr '\t' '\n' <"$work/warmUp" | sed -n 's/^window=//p')
round "$work/warmUp" 0
: >"$startRuns"
: >"$idleRuns"
for number in $(seq "$runs"); do
    echo "start-ups: round $number of $runs" >&2
    round "$startRuns" 0
done
for number in $(seq "$runs"); do
    echo "idle and Run: round $number of $runs" >&2
    round "$idleRuns" "$idleSeconds"
done

echo "Load average (1, 5, 15 min) before: $loadBefore; after: $(cut -d' ' -f1-3 /proc/loadavg)."
if [ "$cold" = 1 ]; then
    echo "Mesa's shader cache: cold, a new empty folder for each start."
else
    echo "Mesa's shader cache: warm, one folder for the whole run, filled by the warm-up round."
fi
echo
awk -v program="$digitshifter" -v baselines="$floor|$stockTextWindow|$galculator" \
    -f "$root/bench/windowSummary.awk" "$startRuns" "$idleRuns"
