"""The accessibility module beside the program is missing, is no module at
all, or lies in a folder that every user can write to. The window must come
and work as usual; the program says once on stderr why screen readers cannot
read it, and ends with status 0 when its window is closed.

usage: python3 -m tests.faults.missingModule DIGITSHIFTER CASE
"""

import os
import shutil
import subprocess
import sys
import tempfile

from tests.faults.faultCase import exit_status, expect_one_line, run_case, start_program, tear_down
from tests.support.polling import Failure, poll
from tests.support.xserver import XDisplay, send_delete_window

MODULE = "digitshifter-accessibility.so"
PREFIX = "digitshifter: screen readers cannot read the window: "
# Generous for a loaded 2-core machine; every wait polls.
STARTUP_TIMEOUT = 60.0
EXIT_LIMIT = 5.0


def missing(folder, module):
    pass


def unloadable(folder, module):
    with open(os.path.join(folder, MODULE), "w") as file:
        file.write("not a shared object\n")


def othersCanWrite(folder, module):
    """The real module, in a folder any user can write to: it is not opened."""
    shutil.copy2(module, os.path.join(folder, MODULE))
    os.chmod(folder, 0o777)


CASES = {"missing": missing, "unloadable": unloadable, "othersCanWrite": othersCanWrite}


def main(program, case):
    workdir = tempfile.mkdtemp(prefix="digitshifter-faults-")
    display = None
    process = None
    try:
        # A copy of the program alone in a folder: the module is looked for beside it.
        folder = os.path.join(workdir, "bin")
        os.mkdir(folder)
        copy = os.path.join(folder, "digitshifter")
        shutil.copy2(program, copy)
        CASES[case](folder, os.path.join(os.path.dirname(program), MODULE))
        display = XDisplay(workdir, timeout=STARTUP_TIMEOUT)
        env = {name: value for name, value in os.environ.items()
               if name not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "XDG_SESSION_TYPE",
                               "DBUS_SESSION_BUS_ADDRESS")}
        env.update(DISPLAY=display.name, LIBGL_ALWAYS_SOFTWARE="1")
        stderr_path = os.path.join(workdir, "stderr.txt")
        process = start_program([copy], env, workdir, stderr_path)

        def window():
            if process.poll() is not None:
                raise Failure(f"the program ended with status {process.returncode} before showing a window")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)], env=env,
                                   capture_output=True, text=True, timeout=STARTUP_TIMEOUT)
            return found.stdout.split()

        shown = poll(window, STARTUP_TIMEOUT, "the window")[0]

        def said():
            with open(stderr_path, "rb") as text:
                return text.read().decode("utf-8", "replace")

        # The module is opened once the first picture is up, so the line may come after the map.
        poll(lambda: said().endswith("\n"), STARTUP_TIMEOUT, "the line on stderr")
        send_delete_window(display.name, int(shown))
        status = exit_status(process, EXIT_LIMIT, "its window was closed")

        text = said()
        expect_one_line(text, PREFIX, status, 0, naming=MODULE)
        print(f"{case}: window shown, closed with status 0; {text.strip()}")
    finally:
        tear_down(process, display, workdir)


if __name__ == "__main__":
    sys.exit(run_case(__doc__, CASES, main))
