"""Starts the program with no display to open a window on: it must say so in
exactly one line on stderr, naming the window system's reason, and exit 1.

usage: startWithoutDisplay.py DIGITSHIFTER
"""

import os
import subprocess
import sys

PREFIX = "digitshifter: cannot open a window: "


def main(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    done = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60)
    said = done.stderr.decode("utf-8", "replace")
    lines = said.splitlines()
    problems = []
    if done.returncode != 1:
        problems.append(f"exit status {done.returncode}, not 1")
    if len(lines) != 1 or not said.endswith("\n"):
        problems.append(f"{len(lines)} lines on stderr, not one")
    elif not lines[0].startswith(PREFIX) or not lines[0][len(PREFIX):].strip():
        problems.append("the line is not the prefix followed by a reason")
    if done.stdout:
        problems.append("output on stdout")
    if problems:
        sys.exit("FAIL: " + "; ".join(problems) + "\nstderr:\n" + said)
    print(lines[0])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(os.path.abspath(sys.argv[1]))
