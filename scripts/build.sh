#!/bin/sh
# Configures (see configure.sh) and builds for one purpose, run or test;
# further arguments go to the build, e.g. --target digitshifter.
set -eu
here=$(dirname "$0")
buildDir=$("$here/configure.sh" "${1:?"usage: build.sh run|test [build options]"}")
shift
cmake --build "$buildDir" -j "$(nproc)" "$@"
