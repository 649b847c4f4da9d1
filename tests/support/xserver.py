"""A private X server for tests of the real window, the close request a
window manager sends, and the moment a window is mapped; and the one way the
tests start a daemon (Daemon), which the X server is. Shared by the
end-to-end tests, the fault tests, the package check and the benchmarks.

As a command: python3 -m tests.support.xserver close WINDOW   (on $DISPLAY)
"""

import contextlib
import ctypes
import ctypes.util
import os
import select
import signal
import subprocess
import sys
import time

from tests.support.polling import Failure, poll
from tests.support.scenarioRunner import command_line

PR_SET_PDEATHSIG = 1
CLIENT_MESSAGE = 33
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


def die_with_parent():
    """Run in a child before it starts: if the test driver is killed outright
    (a test timeout), the kernel ends the child too."""
    libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def end_group(process, politely=False):
    """Ends a process started in a session of its own, with all it started."""
    if politely and process.poll() is None:
        # Xvfb removes its lock file and socket when asked to end.
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGTERM)
        with contextlib.suppress(subprocess.TimeoutExpired):
            process.wait(timeout=5)
    if process.poll() is None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
    with contextlib.suppress(subprocess.TimeoutExpired):
        process.wait(timeout=5)


def logged(log):
    """What a process started with this log file has written to it."""
    log.flush()
    with open(log.name, "rb") as file:
        return file.read().decode("utf-8", "replace")


class Daemon:
    """A daemon in a session of its own, started and waited for until it
    answers, in one of three ways: it says one line (its display, its
    address) on a pipe it inherits, whose descriptor `command` puts into its
    command line; or, with talks, on its stdout, where it goes on answering
    what send() writes to its stdin; or, with ready, once ready(daemon),
    polled, finds it answering. With talks or ready, `command` is the command
    line itself. Its other output goes to a log in workdir, not into the
    test's output. A context manager: leaving it, or close(), ends the daemon
    with all it started, by its process group."""

    def __init__(self, workdir, log_name, name, command, timeout, environment=None, politely=False, talks=False,
                 ready=None):
        self.name = name
        self.timeout = timeout
        self.politely = politely
        self._pending = b""
        self.log = open(os.path.join(workdir, log_name), "wb")
        read_end = write_end = None
        try:
            if talks or ready:
                self.process = subprocess.Popen(
                    command, env=environment, stdin=subprocess.PIPE if talks else subprocess.DEVNULL,
                    stdout=subprocess.PIPE if talks else self.log, stderr=self.log, bufsize=0,
                    start_new_session=True, preexec_fn=die_with_parent)
                self.announced = self.read_line() if talks else self._wait_until(ready)
            else:
                read_end, write_end = os.pipe()
                self.process = subprocess.Popen(
                    command(write_end), pass_fds=(write_end,), env=environment, stdin=subprocess.DEVNULL,
                    stdout=self.log, stderr=self.log, start_new_session=True, preexec_fn=die_with_parent)
                os.close(write_end)
                write_end = None
                self.announced = self._line_from(read_end, "did not start")
        except BaseException:
            self.close()
            raise
        finally:
            for end in (read_end, write_end):
                if end is not None:
                    os.close(end)

    def _wait_until(self, ready):
        def answering():
            if self.process.poll() is not None:
                raise Failure(f"{self.name} ended at start with status {self.process.returncode}:\n" + self.said())
            return ready(self)

        try:
            poll(answering, self.timeout, f"{self.name} to start")
        except Failure as failure:
            if self.process.poll() is not None:
                raise
            raise Failure(f"{failure}:\n" + self.said()) from None

    def _line_from(self, fd, silence):
        """The next line on fd, or a Failure with the log if the daemon ends
        or keeps silent for the timeout first."""
        deadline = time.monotonic() + self.timeout
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            ready = left > 0 and self.process.poll() is None and select.select([fd], [], [], left)[0]
            chunk = os.read(fd, 4096) if ready else b""
            if not chunk:
                raise Failure(f"{self.name} {silence}:\n" + logged(self.log).strip())
            self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return line.decode().strip()

    def read_line(self):
        """With talks: the next line the daemon says."""
        return self._line_from(self.process.stdout.fileno(), "did not answer")

    def send(self, line):
        """With talks: writes one line to the daemon's stdin."""
        try:
            self.process.stdin.write(line.encode() + b"\n")
        except BrokenPipeError:
            raise Failure(f"{self.name} has ended:\n" + logged(self.log)) from None

    @property
    def pid(self):
        return self.process.pid

    def said(self):
        return logged(self.log)

    def close(self):
        if hasattr(self, "process"):
            if self.process.stdin:
                # A daemon that reads commands may end by itself at their end.
                with contextlib.suppress(OSError):
                    self.process.stdin.close()
            end_group(self.process, politely=self.politely)
            if self.process.stdout:
                self.process.stdout.close()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


class XDisplay(Daemon):
    """A private Xvfb on a display number that it picks itself, so tests can
    run side by side. -noreset: a passing client of some other program would
    otherwise reset the server, refusing connections meanwhile."""

    def __init__(self, workdir, screen=(1024, 768), timeout=30.0):
        width, height = screen
        super().__init__(workdir, "xvfb.log", "Xvfb",
                         lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{width}x{height}x24",
                                     "-nolisten", "tcp", "-noreset"],
                         timeout, politely=True)
        self.name = ":" + self.announced


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class MapWatch:
    """MapNotify of the root window's children, on a connection of its own."""

    def __init__(self, display_name):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow",):
            getattr(self.x11, name).restype = ctypes.c_ulong
            getattr(self.x11, name).argtypes = [ctypes.c_void_p]
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        for name in ("XPending", "XConnectionNumber", "XFlush", "XCloseDisplay"):
            getattr(self.x11, name).argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.connection = self.x11.XOpenDisplay(display_name.encode())
        if not self.connection:
            raise Failure(f"cannot open {display_name}")
        self.x11.XSelectInput(self.connection, self.x11.XDefaultRootWindow(self.connection),
                              SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XFlush(self.connection)
        self.fd = self.x11.XConnectionNumber(self.connection)

    def wait_for_map(self, timeout=20.0):
        """The monotonic time (ns) at which the next MapNotify came in."""
        event = (ctypes.c_long * 24)()
        deadline = time.monotonic() + timeout
        while True:
            while self.x11.XPending(self.connection):
                self.x11.XNextEvent(self.connection, event)
                if event[0] & 0xFFFFFFFF == MAP_NOTIFY:
                    return time.monotonic_ns()
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure("no window was mapped")
            select.select([self.fd], [], [], left)

    def close(self):
        self.x11.XCloseDisplay(self.connection)


def send_delete_window(display_name, window):
    """What a window manager sends when its close button is pressed. Debian
    12's xdotool cannot: its windowclose destroys the window under the
    program, and it has no windowquit."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    connection = x11.XOpenDisplay(display_name.encode())
    if not connection:
        raise Failure(f"cannot open display {display_name}")
    try:
        event = _Event()
        message = event.xclient
        message.type = CLIENT_MESSAGE
        message.window = window
        message.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        message.format = 32
        message.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        message.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event)):
            raise Failure("XSendEvent refused the WM_DELETE_WINDOW message")
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


if __name__ == "__main__":
    def extra(parser):
        parser.add_argument("command", choices=["close"])
        parser.add_argument("window", type=int)

    arguments = command_line(__doc__, program=None, extra=extra)
    try:
        send_delete_window(os.environ["DISPLAY"], arguments.window)
    except (Failure, KeyError) as failure:
        sys.exit(f"cannot ask the window to close: {failure}")
