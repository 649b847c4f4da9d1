"""The first frames on screen: from the map of the window on, every picture the
X server reports drawn (XDamage, read back at once) must already be the
settled window. A frame drawn at the size the window had before it was
resized, or before the focused entry started editing, fails this.

Usage: python3 -m tests.e2e.firstFrame WINDOW_TIMER PROGRAM [STARTS]
"""

import os
import subprocess
import sys

from tests.support.polling import Failure
from tests.support.scenarioRunner import command_line, run


def check(timer, program, starts):
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
    env.pop("DISPLAY", None)
    failures = []
    for start in range(1, starts + 1):
        result = subprocess.run([timer, "--name", "digitshifter", "--idle-seconds", "0", "--", program],
                                capture_output=True, text=True, env=env, timeout=120)
        if result.returncode != 0:
            failures.append(f"start {start}: the timer failed: {result.stderr.strip()}")
            continue
        fields = dict(field.split("=", 1) for field in result.stdout.split())
        if fields["wrongPictures"] != "0" or fields["blankPictures"] != "0":
            failures.append(f"start {start}: {fields['wrongPictures']} wrong and {fields['blankPictures']} "
                            f"blank pictures before the settled one")
    if failures:
        raise Failure("\n".join(failures))
    print(f"{starts} of {starts} starts showed the settled window from their first frame")


def main():
    def extra(parser):
        parser.add_argument("timer", help="the window benchmark's windowTimer")
        parser.add_argument("program")
        parser.add_argument("starts", nargs="?", type=int, default=5)

    arguments = command_line(__doc__, program=None, extra=extra)
    return run("firstFrame", None, lambda _: check(arguments.timer, arguments.program, arguments.starts))


if __name__ == "__main__":
    sys.exit(main())
