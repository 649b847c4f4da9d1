"""Starts the program with no display to open a window on: it must say so in
exactly one line on stderr, naming the window system's reason, and exit 1,
whether nothing names a display or only a compositor that is not there
(with and without the runtime folder that libwayland looks in).

usage: python3 -m tests.faults.startWithoutDisplay DIGITSHIFTER
"""

import os
import subprocess
import sys
import tempfile

from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line, run

PREFIX = "digitshifter: cannot open a window: "


def check(program, name, extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR")}
    env.update(extra)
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
        return f"{name}: " + "; ".join(problems) + "\nstderr:\n" + said
    print(f"{name}: {lines[0]}")
    return None


def main(program):
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        cases = {
            "nothing named": {},
            "a compositor that is not there": {"WAYLAND_DISPLAY": "wayland-none", "XDG_RUNTIME_DIR": runtime},
            "a compositor named without a runtime folder": {"WAYLAND_DISPLAY": "wayland-none"},
            "a compositor by path that is not there": {"WAYLAND_DISPLAY": os.path.join(runtime, "none")},
        }
        failures = [failure for name, extra in cases.items() if (failure := check(program, name, extra))]
    if failures:
        raise Failure("\n".join(failures))


if __name__ == "__main__":
    arguments = command_line(__doc__, program="first")
    sys.exit(run("startWithoutDisplay", None, lambda _: main(arguments.program)))
