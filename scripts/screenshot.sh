#!/bin/sh
# Regenerates docs/screenshot.png from the real program in a private Xvfb: the
# window after typing 4 into the N entry, Change Y and Run, driven and checked
# by the same code as the window tests.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=$root/build
"$root/scripts/install-dependencies.sh" build test
"$root/scripts/build.sh" test --target digitshifter
mkdir -p "$root/docs"
python3 "$root/tests/e2e/windowScenarios.py" --program "$buildDir/digitshifter" \
    --screenshot "$root/docs/screenshot.png"
echo "Wrote docs/screenshot.png"
