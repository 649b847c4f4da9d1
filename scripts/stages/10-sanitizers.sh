#!/bin/sh
# Every test but the end-to-end ones (the whole program in its window, also
# through AT-SPI) again under AddressSanitizer with UndefinedBehaviorSanitizer,
# then the threading tests under ThreadSanitizer, each in a build folder of its
# own. Any report ends the test that made it.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=$(nproc)

# A report ends the program with a failing status, so no test can pass over one.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

check() {
    sanitizer=$1 buildDir=$2 target=$3
    shift 3
    cmake -S "$root" -B "$buildDir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DDIGITSHIFTER_SANITIZER="$sanitizer" -DDIGITSHIFTER_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build "$buildDir" -j "$jobs" --target "$target"
    (cd "$buildDir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600 "$@")
}

echo "-- AddressSanitizer and UndefinedBehaviorSanitizer"
check address "$root/build-asan" all -LE 'e2e|realWindow'
echo "-- ThreadSanitizer"
check thread "$root/build-tsan" threadingTests -L threading
