#!/bin/sh
# Measures the window under Xvfb: time from start to the window being mapped,
# memory (RSS) and CPU while idle, beside the usual continuously redrawing loop.
# Usage: bench/windowFigures.sh [build folder]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
idleSeconds=5
ticks=$(getconf CLK_TCK)

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT INT TERM
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

cpuTicks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rssKiB() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
nowMs() { date +%s%3N; }

measure() {  # name, program, window name
    start=$(nowMs)
    "$2" &
    pid=$!
    timeout 30 xdotool search --sync --onlyvisible --name "$3" >/dev/null
    mapped=$(nowMs)
    sleep 1
    before=$(cpuTicks "$pid")
    sleep "$idleSeconds"
    after=$(cpuTicks "$pid")
    rss=$(rssKiB "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v name="$1" -v map=$((mapped - start)) -v cpu=$((after - before)) -v hz="$ticks" \
        -v secs="$idleSeconds" -v rss="$rss" \
        'BEGIN { printf "| %-28s | %6d ms | %6.1f %% | %6.1f MiB |\n", name, map, 100 * cpu / hz / secs, rss / 1024 }'
}

echo "| program                      | to mapped | idle CPU (one core) | RSS |"
echo "|---|---|---|---|"
measure "digitshifter" "$build/digitshifter" '^digitshifter$'
measure "continuous redraw baseline" "$build/bench/continuousRedrawBaseline" '^continuous redraw$'
