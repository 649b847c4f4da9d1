#!/bin/sh
# Installs what is missing, builds and starts digitshifter.
set -eu
here=$(dirname "$0")
"$here/install-dependencies.sh" build
"$here/build.sh" "$here/../build" -DBUILD_TESTING=OFF -DDIGITSHIFTER_BUILD_BENCHMARKS=OFF
exec "$here/../build/digitshifter"
