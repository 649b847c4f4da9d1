"""Takes the display away from the running program: its X server, or its
Wayland compositor (a headless sway), is killed under it. The program must
end within a few seconds with status 1 and exactly one line on stderr,
"digitshifter: lost the connection to the display: " and a reason.

usage: lostDisplay.py DIGITSHIFTER CASE
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from faultCase import expect_one_line, run_case, wait_until  # noqa: E402
from xserver import Failure, XDisplay, die_with_parent, end_group  # noqa: E402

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
        from waylandSession import Compositor as HeadlessCompositor, client_environment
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
        with open(stderr_path, "wb") as stderr:
            process = subprocess.Popen([program], env=display.env, cwd=workdir, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True,
                                       preexec_fn=die_with_parent)

        def shown():
            if process.poll() is not None:
                raise Failure(f"the program ended with status {process.returncode} before showing a window")
            return display.shows_window_of(process.pid)

        wait_until(shown, STARTUP_TIMEOUT, "the window")
        os.killpg(display.process.pid, signal.SIGKILL)
        killed_at = time.monotonic()
        try:
            status = process.wait(timeout=EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program still ran {EXIT_LIMIT:.0f} s after its display was killed") from None
        took = time.monotonic() - killed_at

        with open(stderr_path, "rb") as said:
            text = said.read().decode("utf-8", "replace")
        expect_one_line(text, PREFIX, status, 1)
        print(f"{case} killed: status 1 after {took:.2f} s, {text.strip()}")
    finally:
        if process is not None:
            end_group(process)
        if display is not None:
            display.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    run_case(__doc__, CASES, main)
