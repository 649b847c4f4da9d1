#!/bin/sh
# Installs what is missing, builds and starts digitshifter (from build-run/).
set -eu
here=$(dirname "$0")
"$here/install-dependencies.sh" build
"$here/build.sh" run --target digitshifter
exec "$here/../build-run/digitshifter"
