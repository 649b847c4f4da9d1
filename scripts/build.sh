#!/bin/sh
# Configures and builds into build/ (or the folder given), warnings as errors.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=${1:-"$root/build"}
shift 2>/dev/null || true
cmake -S "$root" -B "$buildDir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIGITSHIFTER_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
cmake --build "$buildDir" -j "$(nproc)"
