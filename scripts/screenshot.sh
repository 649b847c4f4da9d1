#!/bin/sh
# Regenerates docs/screenshot-dark.png and docs/screenshot-light.png from the
# real program in a private Xvfb: the window after typing 4 into the N entry,
# Change Y and Run, once as it opens with no desktop preference (dark) and
# once on a desktop that prefers light, driven and checked by the same code
# as the window tests. Then docs/screenshot-gnome.png: the window natively on
# GNOME's Wayland compositor (mutter, nested in an Xvfb) after the same run,
# and the program through X11 (Xwayland) below it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=$root/build
"$root/scripts/install-dependencies.sh" build test
"$root/scripts/build.sh" test --target digitshifter
mkdir -p "$root/docs"
for look in dark light; do
    PYTHONPATH="$root" python3 -m tests.e2e.windowScenarios --program "$buildDir/digitshifter" --look "$look" \
        --screenshot "$root/docs/screenshot-$look.png"
    echo "Wrote docs/screenshot-$look.png"
done
PYTHONPATH="$root" python3 -m tests.e2e.gnomePicture --program "$buildDir/digitshifter" \
    "$root/docs/screenshot-gnome.png"
echo "Wrote docs/screenshot-gnome.png"
