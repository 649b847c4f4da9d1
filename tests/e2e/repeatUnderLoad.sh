#!/bin/sh
# Runs the end-to-end suite RUNS times in a row (50 unless given) while one
# core is kept busy, and prints how many runs passed. Not part of the test
# command: it shows how the suite stands up to a loaded machine.
# Usage: tests/e2e/repeatUnderLoad.sh [RUNS] [LABEL]   (LABEL: e2e unless given)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-50}
label=${2:-e2e}
"$root/scripts/build.sh" test >/dev/null

# One core's worth of work that never sleeps.
sh -c 'while :; do :; done' &
busy=$!
trap 'kill $busy 2>/dev/null' EXIT INT TERM

passed=0
run=1
while [ "$run" -le "$runs" ]; do
    if (cd "$root/build" && ctest -L "$label" --no-tests=error -j "$(nproc)" --timeout 300 \
            >"$root/build/repeat-$run.log" 2>&1); then
        passed=$((passed + 1))
        rm -f "$root/build/repeat-$run.log"
        echo "run $run passed ($passed of $run so far)"
    else
        echo "run $run failed ($passed of $run so far): $(grep -E '^\s+[0-9]+ - ' "$root/build/repeat-$run.log" | tr -s ' ' | tr '\n' ';')"
    fi
    run=$((run + 1))
done
echo "$passed of $runs runs of the $label suite passed with one core busy"
[ "$passed" -eq "$runs" ]
