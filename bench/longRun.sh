#!/bin/sh
# A long session of Run cycles (100000 unless given): first the plain build,
# for time and resident memory, then a build with AddressSanitizer, whose
# LeakSanitizer fails the run if anything is left behind at exit. Its memory
# figures include AddressSanitizer's quarantine of freed blocks (256 MiB).
# usage: bench/longRun.sh [CYCLES]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cycles=${1:-100000}
jobs=$(nproc)

# build: folder sanitizer. Only what runCycles needs: no window, no tests.
build() {
    cmake -S "$root" -B "$root/$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIGITSHIFTER_SANITIZER="$2" \
        -DBUILD_TESTING=OFF -DDIGITSHIFTER_BUILD_WINDOW=OFF -DDIGITSHIFTER_BUILD_BENCHMARKS=ON >/dev/null
    cmake --build "$root/$1" -j "$jobs" --target runCycles >/dev/null
}

build build-bench none
echo "== plain build"
"$root/build-bench/bench/runCycles" "$cycles"

build build-leaks address
echo "== AddressSanitizer and LeakSanitizer"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$root/build-leaks/bench/runCycles" "$cycles"
echo "LeakSanitizer: no leak"
