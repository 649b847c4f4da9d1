#!/bin/sh
# Regenerates docs/screenshot.png from the real program in a private Xvfb: the
# window after typing 4 into the N entry, Change Y and Run, driven and checked
# by the same code as the window tests.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=${1:-"$root/build"}
"$root/scripts/install-dependencies.sh" build test
cmake -S "$root" -B "$buildDir" >/dev/null
cmake --build "$buildDir" --target digitshifter -j "$(nproc)"
mkdir -p "$root/docs"
python3 "$root/tests/e2e/windowScenarios.py" --program "$buildDir/digitshifter" \
    --screenshot "$root/docs/screenshot.png"
echo "Wrote docs/screenshot.png"
