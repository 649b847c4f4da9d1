"""A real window manager on the test's own Xvfb: Debian's mutter in X11
mode, on a session bus of its own (SessionBus), and beside the
program a second window, an xterm, that can take the keyboard from it.

With a window manager the program's window sits in a frame, so its place on
the screen comes from the X server (xwininfo), and the keyboard moves
between windows by clicks, as a person moves it.
"""

import os
import shutil
import subprocess

from tests.support.polling import Failure, Pending, poll
from tests.support.sessionBus import SessionBus
from tests.support.xserver import Daemon

OTHER_TITLE = "the other window"


def run(env, timeout, *args):
    result = subprocess.run(args, env=env, capture_output=True, timeout=timeout)
    if result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout.decode()


class WindowManager:
    """mutter and the other window; `other` is the other window's id."""

    def __init__(self, workdir, env, timeout):
        missing = [tool for tool in ("mutter", "xterm", "xprop", "xwininfo") if shutil.which(tool) is None]
        if missing:
            raise Failure("missing " + ", ".join(missing) + ": run scripts/install-dependencies.sh test")
        self.env = dict(env)
        self.timeout = timeout
        runtime = os.path.join(workdir, "mutter-runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.bus = self.mutter = self.xterm = None
        try:
            self.bus = SessionBus(workdir, self.env, name="mutter-bus", timeout=timeout)
            self.mutter = Daemon(workdir, "mutter.log", "mutter", ["mutter", "--x11", "--replace", "--sm-disable"],
                                 timeout, dict(self.env, DBUS_SESSION_BUS_ADDRESS=self.bus.address), politely=True,
                                 ready=self._managing)
            # Bottom right, clear of the program's window, which mutter places in the middle.
            self.xterm = Daemon(workdir, "xterm.log", "the other window",
                                ["xterm", "-geometry", "30x6-0-0", "-title", OTHER_TITLE, "-e", "sleep", "infinity"],
                                timeout, self.env, politely=True, ready=self._other_mapped)
        except BaseException:
            self.close()
            raise

    def _managing(self, mutter):
        said = run(self.env, self.timeout, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
        return "window id" in said

    def _other_mapped(self, xterm):
        """The xterm's own window, found by its process, as the program's is:
        mutter 48 draws frames in a client of its own (mutter-x11-frames)
        whose frame windows carry the title of the window they hold, so a
        search by title may give the frame, which never becomes active."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(xterm.process.pid)],
                               env=self.env, capture_output=True, timeout=self.timeout).stdout.split()
        self.other = found[0].decode() if found else None
        return self.other is not None

    def active(self):
        """The window the window manager has made active, or None."""
        result = subprocess.run(["xdotool", "getactivewindow"], env=self.env, capture_output=True,
                                timeout=self.timeout)
        return result.stdout.decode().strip() or None

    def wait_until_active(self, window, what):
        def probe():
            active = self.active()
            if active != window:
                raise Pending(f"window {active} active")
            return True
        try:
            poll(probe, self.timeout)
        except Failure as failure:
            raise Failure(f"{what} did not become active: {failure}") from None

    def close(self):
        for daemon in (self.xterm, self.mutter, self.bus):
            if daemon is not None:
                daemon.close()


def origin(env, timeout, window):
    """Where the window's top-left pixel is on the screen, frame or not."""
    fields = {}
    for line in run(env, timeout, "xwininfo", "-id", str(window)).splitlines():
        name, _, value = line.strip().partition(":")
        fields[name] = value.strip()
    return int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
