#!/bin/sh
# Configures the build folder for one purpose, every option given explicitly,
# so that one purpose's cache can never silence the other's:
#   run   build-run/  the program alone, no tests or benchmarks
#   test  build/      the program, every test and the benchmarks
# Prints the folder. Warnings are errors in both.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
purpose=${1:?"usage: configure.sh run|test"}
case "$purpose" in
run) buildDir=$root/build-run testing=OFF ;;
test) buildDir=$root/build testing=ON ;;
*) echo "configure.sh: unknown purpose '$purpose' (run or test)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$buildDir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIGITSHIFTER_WARNINGS_AS_ERRORS=ON \
    -DDIGITSHIFTER_BUILD_WINDOW=ON -DBUILD_TESTING=$testing -DDIGITSHIFTER_BUILD_BENCHMARKS=$testing >/dev/null
echo "$buildDir"
