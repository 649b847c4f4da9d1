"""Takes the display away from the running program: its X server, or its
Wayland compositor (a headless sway), is killed under it. The program must
end within a few seconds with status 1 and exactly one line on stderr,
"digitshifter: lost the connection to the display: " and a reason.

usage: python3 -m tests.faults.lostDisplay DIGITSHIFTER CASE
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from tests.faults.faultCase import exit_status, expect_one_line, run_case, start_program, tear_down
from tests.support.polling import Failure, poll
from tests.support.xserver import XDisplay

PREFIX = "digitshifter: lost the connection to the display: "
# Generous for a loaded 2-core machine; every wait polls.
STARTUP_TIMEOUT = 60.0
EXIT_LIMIT = 5.0


def plain_environment():
    """Nothing of the caller's displays or session bus."""
    return {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY", "XDG_SESSION_TYPE",
                            "DBUS_SESSION_BUS_ADDRESS")}


class XServer:
    def __init__(self, workdir):
        self.server = XDisplay(workdir, timeout=STARTUP_TIMEOUT)
        self.process = self.server.process
        self.env = plain_environment()
        runtime = os.path.join(workdir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(DISPLAY=self.server.name, LIBGL_ALWAYS_SOFTWARE="1", XDG_RUNTIME_DIR=runtime)

    def shows_window_of(self, pid):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=self.env,
                               capture_output=True, timeout=STARTUP_TIMEOUT)
        return bool(found.stdout.split())

    def close(self):
        self.server.close()


class Compositor:
    def __init__(self, workdir):
        from tests.e2e.waylandSession import Compositor as HeadlessCompositor, client_environment
        self.compositor = HeadlessCompositor(workdir, "sway")
        self.process = self.compositor.process
        self.env = client_environment(self.compositor)

    def shows_window_of(self, pid):
        return any(node["pid"] == pid and node["visible"] for node in self.compositor.windows())

    def close(self):
        self.compositor.close()


CASES = {"xServer": XServer, "compositor": Compositor}


def main(program, case):
    workdir = tempfile.mkdtemp(prefix="digitshifter-faults-")
    stderr_path = os.path.join(workdir, "stderr.txt")
    display = None
    process = None
    try:
        display = CASES[case](workdir)
        process = start_program([program], display.env, workdir, stderr_path)

        def shown():
            if process.poll() is not None:
                raise Failure(f"the program ended with status {process.returncode} before showing a window")
            return display.shows_window_of(process.pid)

        poll(shown, STARTUP_TIMEOUT, "the window")
        os.killpg(display.process.pid, signal.SIGKILL)
        killed_at = time.monotonic()
        status = exit_status(process, EXIT_LIMIT, "its display was killed")
        took = time.monotonic() - killed_at

        with open(stderr_path, "rb") as said:
            text = said.read().decode("utf-8", "replace")
        expect_one_line(text, PREFIX, status, 1)
        print(f"{case} killed: status 1 after {took:.2f} s, {text.strip()}")
    finally:
        tear_down(process, display, workdir)


if __name__ == "__main__":
    sys.exit(run_case(__doc__, CASES, main))
