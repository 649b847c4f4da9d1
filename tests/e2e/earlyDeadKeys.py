"""A dead key composes however early it is typed: the X input method that
glfwInit leaves for later (it reads the Compose table) is opened by the first
key, or when the program asks, and a window that took the keyboard before
then is told to its input context. Runs earlyDeadKeys at one of its moments
on a private Xvfb under the German layout, whose dead acute and e make é.

usage: python3 -m tests.e2e.earlyDeadKeys EARLYDEADKEYS MOMENT
"""

import os
import subprocess
import sys
import tempfile

from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line, run
from tests.support.xserver import XDisplay


def main(program, moment):
    with tempfile.TemporaryDirectory() as workdir, XDisplay(workdir) as display:
        # Composing follows the locale; C.UTF-8 reads the same table a person's UTF-8 locale does.
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=display.name, LANG="C.UTF-8")
        subprocess.run(["setxkbmap", "de"], env=env, check=True, timeout=30)
        done = subprocess.run([program, moment], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60)
    got = done.stdout.decode("utf-8", "replace").strip()
    if done.returncode != 0 or got != "é":
        raise Failure(f"{moment}: the window got {got!r}, not 'é' (status {done.returncode})\n"
                      f"{done.stderr.decode('utf-8', 'replace')}")
    print(f"{moment}: é")


if __name__ == "__main__":
    arguments = command_line(__doc__, program="first", extra=lambda parser: parser.add_argument("moment"))
    sys.exit(run(f"earlyDeadKeys-{arguments.moment}", None, lambda _: main(arguments.program, arguments.moment)))
