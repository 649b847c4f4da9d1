#!/bin/sh
# Regenerates docs/screenshot-dark.png and docs/screenshot-light.png from the
# real program in a private Xvfb: the window after typing 4 into the N entry,
# Change Y and Run, once as it opens with no desktop preference (dark) and
# once on a desktop that prefers light, driven and checked by the same code
# as the window tests.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=$root/build
"$root/scripts/install-dependencies.sh" build test
"$root/scripts/build.sh" test --target digitshifter
mkdir -p "$root/docs"
for look in dark light; do
    python3 "$root/tests/e2e/windowScenarios.py" --program "$buildDir/digitshifter" --look "$look" \
        --screenshot "$root/docs/screenshot-$look.png"
    echo "Wrote docs/screenshot-$look.png"
done
