#!/bin/sh
# Installs what is missing, builds and runs every test: the unit and window
# tests through CTest, then each stage under scripts/stages/ in order. Any
# runner that finds nothing to run fails, so a silenced suite cannot pass.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" build test
"$root/scripts/build.sh" test
(cd "$root/build" && ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 300)
for stage in "$root"/scripts/stages/*.sh; do
    echo "== $(basename "$stage" .sh)"
    "$stage"
done
echo "All tests passed."
