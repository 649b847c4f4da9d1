#!/bin/sh
# Installs what is missing, builds and runs every test: the unit and window
# tests through CTest, then each stage under scripts/stages/ in order. Any
# runner that finds nothing to run fails, so a silenced suite cannot pass.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
# How long each step took, so that the suite's time can be kept in check.
took() { echo "-- $1 took $(($(date +%s) - $2)) s"; }

"$root/scripts/install-dependencies.sh" build test
# One Mesa shader cache for the whole run, so the window tests, each with a
# desktop of its own, compile the window's shaders once and not in every test.
MESA_SHADER_CACHE_DIR=$(mktemp -d)
export MESA_SHADER_CACHE_DIR
trap 'rm -rf "$MESA_SHADER_CACHE_DIR"' EXIT
"$root/scripts/build.sh" test
took "installing and building" "$started"
step=$(date +%s)
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300)
took "the unit and window tests" "$step"
for stage in "$root"/scripts/stages/*.sh; do
    echo "== $(basename "$stage" .sh)"
    step=$(date +%s)
    "$stage"
    took "$(basename "$stage" .sh)" "$step"
done
took "the whole test command" "$started"
echo "All tests passed."
