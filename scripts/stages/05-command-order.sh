#!/bin/sh
# The README's run command and then its test command, on one copy of the
# tree: the tests must still be there. (They once were not: the run command's
# cache switched them off and the test command passed on running nothing.)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

(cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$copy")
# No display: the program is built, then refuses to start, as it must.
if (unset DISPLAY WAYLAND_DISPLAY; "$copy/scripts/run.sh" >"$copy/run.log" 2>&1 </dev/null); then
    echo "the run command started the program without a display"; exit 1
fi
grep -q "cannot open a window" "$copy/run.log" || { cat "$copy/run.log"; exit 1; }

"$copy/scripts/configure.sh" test >/dev/null
found=$(cd "$copy/build" && ctest -N | sed -n 's/^Total Tests: //p')
echo "after the run command, the test configuration lists ${found:-no} tests before building"
[ "${found:-0}" -gt 0 ]
